/*
 * Packs message records into 2 MiB chunks of 16-byte entries. Each entry holds 32-bit distances
 * from the first record of its 256-entry group. A record whose distance does not fit is flagged by
 * lineDelta kOutlier and kept whole in outliers_. push_back fills chunks and groups in order, and
 * setSummary may move an entry to outliers_ later. Every reader checks the flag before rebuilding
 * a record from its group.
 */
#include "log/index/message_store.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <ostream>

namespace veltrace {

void PrintTo(const MessageRecord& record, std::ostream* out) {
    *out << "{markerLine " << record.markerLine << ", markerOffset " << record.markerOffset
         << ", summaryOffset " << record.summaryOffset << ", summaryLength " << record.summaryLength
         << '}';
}

namespace {

// Strictly below UINT32_MAX, so no stored lineDelta can equal kOutlier.
bool fits(std::uint64_t distance) {
    return distance < UINT32_MAX;
}

}  // namespace

void MessageStore::EntryPages::operator()(Entry* entries) const {
    ::munmap(entries, kChunkMessages * sizeof(Entry));
}

std::unique_ptr<MessageStore::Entry[], MessageStore::EntryPages> MessageStore::newEntries(
    bool hugePages) {
    // Mapped on a huge page boundary, so that a log of millions of messages does not spend its
    // time in a page fault every 4 KiB of records; a small log keeps ordinary pages.
    constexpr std::size_t kSize = kChunkMessages * sizeof(Entry);
    // Twice the size is mapped so that a kSize-aligned span of kSize bytes lies inside it. The
    // rest is unmapped, leaving only the span that EntryPages releases.
    void* const mapped =
        ::mmap(nullptr, 2 * kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds up to the next multiple of kSize, a power of two. Example: with kSize 0x200000, a
    // start of 0x7f0000100000 gives 0x7f0000200000, and 0x100000 bytes are unmapped before the
    // span and after it.
    const std::uintptr_t aligned = (start + kSize - 1) & ~(std::uintptr_t{kSize} - 1);
    if (aligned > start) {
        ::munmap(mapped, aligned - start);
    }
    ::munmap(reinterpret_cast<void*>(aligned + kSize), start + kSize - aligned);
    auto* const entries = reinterpret_cast<Entry*>(aligned);
    if (hugePages) {
        ::madvise(entries, kSize, MADV_HUGEPAGE);
    }
    return std::unique_ptr<Entry[], EntryPages>(entries);
}

void MessageStore::reserve(std::size_t messages) {
    // Rounded up: 300000 messages need 3 chunks of 131072.
    chunks_.reserve((messages + kChunkMessages - 1) / kChunkMessages);
}

void MessageStore::push_back(const MessageRecord& record) {
    const std::size_t i = size_;
    const std::size_t slot = i & (kChunkMessages - 1);
    if (slot == 0) {
        // Left uninitialised: the pages of a chunk cost memory only once records are written.
        chunks_.emplace_back(new Chunk);
        // The first chunk keeps ordinary pages; huge pages are asked for from the second chunk on.
        chunks_.back()->entries = newEntries(chunks_.size() > 1);
    }
    Chunk& chunk = *chunks_.back();
    Group& group = chunk.groups[slot >> kGroupShift];
    // Every 256th slot starts a group and stores its full line and offset there, so its own deltas
    // are 0.
    if ((slot & ((std::size_t{1} << kGroupShift) - 1)) == 0) {
        group = {record.markerLine, record.markerOffset};
    }
    ++size_;
    // Unsigned subtraction: a record that lies before its group's first, or a summary before its
    // marker, wraps to a large value and becomes an outlier.
    const std::uint64_t lineDelta = record.markerLine - group.firstLine;
    const std::uint64_t offsetDelta = record.markerOffset - group.firstOffset;
    Entry& stored = chunk.entries.get()[slot];
    const std::uint64_t gap = record.summaryOffset - record.markerOffset;
    if (fits(lineDelta) && fits(offsetDelta) && fits(gap)) [[likely]] {
        stored = {static_cast<std::uint32_t>(lineDelta), static_cast<std::uint32_t>(offsetDelta),
                  static_cast<std::uint32_t>(gap), record.summaryLength};
    } else {
        stored.lineDelta = kOutlier;
        outliers_[i] = record;
    }
}

void MessageStore::truncate(std::size_t count) {
    // Whole chunks past count are freed. Entries left in the last chunk are overwritten by later
    // push_back calls. A group cut midway keeps its first line and offset, which its kept entries
    // still need.
    if (count >= size_) {
        return;
    }
    std::erase_if(outliers_, [&](const auto& outlier) { return outlier.first >= count; });
    chunks_.resize((count + kChunkMessages - 1) / kChunkMessages);
    size_ = count;
}

void MessageStore::setSummary(std::size_t i, std::uint64_t offset, std::uint32_t length) {
    Entry& stored = entry(i);
    if (stored.lineDelta == kOutlier) {
        // at never creates a map entry: a flagged entry always has its record in outliers_.
        MessageRecord& record = outliers_.at(i);
        record.summaryOffset = offset;
        record.summaryLength = length;
        return;
    }
    const std::uint64_t marker = group(i).firstOffset + stored.offsetDelta;
    const std::uint64_t gap = offset - marker;
    if (fits(gap)) {
        stored.summaryGap = static_cast<std::uint32_t>(gap);
        stored.summaryLength = length;
        return;
    }
    // A gap that no longer fits moves the whole record aside. The record is rebuilt from the group
    // before the flag overwrites lineDelta.
    outliers_[i] = {group(i).firstLine + stored.lineDelta, marker, offset, length};
    stored.lineDelta = kOutlier;
}

MessageRecord MessageStore::operator[](std::size_t i) const {
    const Entry& stored = entry(i);
    if (stored.lineDelta == kOutlier) [[unlikely]] {
        return outliers_.at(i);
    }
    const Group& first = group(i);
    const std::uint64_t marker = first.firstOffset + stored.offsetDelta;
    return {first.firstLine + stored.lineDelta, marker, marker + stored.summaryGap,
            stored.summaryLength};
}

// Reads only the field asked for instead of building the whole record.
std::uint64_t MessageStore::markerLine(std::size_t i) const {
    const Entry& stored = entry(i);
    if (stored.lineDelta == kOutlier) [[unlikely]] {
        return outliers_.at(i).markerLine;
    }
    return group(i).firstLine + stored.lineDelta;
}

std::uint64_t MessageStore::markerOffset(std::size_t i) const {
    const Entry& stored = entry(i);
    if (stored.lineDelta == kOutlier) [[unlikely]] {
        return outliers_.at(i).markerOffset;
    }
    return group(i).firstOffset + stored.offsetDelta;
}

}  // namespace veltrace
