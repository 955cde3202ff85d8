#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <unordered_map>
#include <vector>

namespace veltrace {

// What the index keeps of one message: where its marker line is and where its summary line is.
struct MessageRecord {
    std::uint64_t markerLine;     // index of the marker line among the log's lines
    std::uint64_t markerOffset;   // byte offset of the marker line
    std::uint64_t summaryOffset;  // byte offset of the summary line (two below the marker)
    std::uint32_t summaryLength;  // 0 when the marker has no summary line below it

    bool operator==(const MessageRecord&) const = default;
};

// Writes the record's fields by name, so that a failed comparison of records reads as text.
void PrintTo(const MessageRecord& record, std::ostream* out);

// The records of a log's messages in 16 bytes each: 32-bit distances from the first message of a
// group of 256, whose full line and offset the group keeps. Records are kept in chunks that are
// never moved, so that the store grows at its end without copying and row i is found at once.
// The rare message that lies too far from its group's first (messages of many megabytes) is kept
// whole beside the chunks.
class MessageStore {
public:
    MessageStore() = default;
    MessageStore(MessageStore&&) noexcept = default;
    MessageStore& operator=(MessageStore&&) noexcept = default;

    // Room in the chunk table for about this many messages; the chunks come when they are filled.
    void reserve(std::size_t messages);

    void push_back(const MessageRecord& record);
    // Drops the messages from count on.
    void truncate(std::size_t count);
    // Sets where the summary line of message i lies, once it is known.
    void setSummary(std::size_t i, std::uint64_t offset, std::uint32_t length);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    MessageRecord operator[](std::size_t i) const;
    std::uint64_t markerLine(std::size_t i) const;
    std::uint64_t markerOffset(std::size_t i) const;

private:
    static constexpr std::size_t kGroupShift = 8;
    static constexpr std::size_t kChunkShift = 17;  // 2 MiB of entries: one huge page
    static constexpr std::size_t kChunkMessages = std::size_t{1} << kChunkShift;
    static constexpr std::uint32_t kOutlier = UINT32_MAX;

    struct Entry {
        std::uint32_t lineDelta;    // from the group's first marker line; kOutlier: kept aside
        std::uint32_t offsetDelta;  // from the group's first marker offset
        std::uint32_t summaryGap;   // summary offset minus marker offset
        std::uint32_t summaryLength;
    };
    struct Group {
        std::uint64_t firstLine;
        std::uint64_t firstOffset;
    };
    struct EntryPages {
        void operator()(Entry* entries) const;
    };
    struct Chunk {
        std::unique_ptr<Entry[], EntryPages> entries;
        Group groups[kChunkMessages >> kGroupShift];
    };
    static std::unique_ptr<Entry[], EntryPages> newEntries(bool hugePages);

    const Entry& entry(std::size_t i) const {
        return chunks_[i >> kChunkShift]->entries[i & (kChunkMessages - 1)];
    }
    Entry& entry(std::size_t i) {
        return chunks_[i >> kChunkShift]->entries[i & (kChunkMessages - 1)];
    }
    const Group& group(std::size_t i) const {
        return chunks_[i >> kChunkShift]->groups[(i & (kChunkMessages - 1)) >> kGroupShift];
    }

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::unordered_map<std::size_t, MessageRecord> outliers_;
    std::size_t size_ = 0;
};

}  // namespace veltrace
