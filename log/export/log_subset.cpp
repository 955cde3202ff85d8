/*
 * Copies an indexed log's header and chosen messages to a sink, or saves that copy to a file.
 * writeLogSubset first sums the byte total. It then merges runs of adjacent message numbers into
 * single byte ranges. RangeCopy reads these block by block into an ExportBuffer, tells progress
 * about once per block, and throws SearchCancelled when told to stop. The log is checked for
 * change before the copy starts and again after its last byte.
 */
#include "log/export/log_subset.h"

#include <algorithm>

namespace veltrace {

namespace {

// Copies byte ranges of the log through a block buffer, telling progress after each block.
class RangeCopy {
public:
    RangeCopy(const LogIndex& log, const ByteSink& sink, const SearchProgress& progress,
              std::uint64_t total)
        : log_(log), progress_(progress), total_(total), buffer_(sink) {}

    void copy(std::uint64_t begin, std::uint64_t end) {
        while (begin < end) {
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(end - begin, kSearchBlockBytes));
            log_.readRange(ByteOffset(begin), buffer_.reserve(size), size);
            buffer_.added(size);
            begin += size;
            done_ += size;
            // Progress is told per kSearchBlockBytes copied, not per range, so many small ranges
            // do not call it often. finish tells what is left.
            if (done_ - told_ >= kSearchBlockBytes) {
                tell();
            }
        }
    }

    void append(std::string_view bytes) { buffer_.append(bytes); }

    void finish() {
        buffer_.flush();
        tell();
    }

private:
    void tell() {
        told_ = done_;
        // An empty progress function is never called, and the copy always runs to its end.
        if (progress_ && !progress_(done_, total_)) {
            throw SearchCancelled();
        }
    }

    const LogIndex& log_;
    const SearchProgress& progress_;
    std::uint64_t total_;
    ExportBuffer buffer_;
    std::uint64_t done_ = 0;
    std::uint64_t told_ = 0;
};

}  // namespace

void writeLogSubset(const LogIndex& log, std::span<const std::uint32_t> messages,
                    const ByteSink& sink, const SearchProgress& progress) {
    const std::size_t count = log.messageCount();
    auto begin = [&](std::size_t i) { return log.markerOffset(MessageNumber(i)).value; };
    auto end = [&](std::size_t i) { return log.messageEnd(MessageNumber(i)).value; };
    // A log without messages is all header, so its whole text is copied. Any message number then
    // throws.
    const std::uint64_t headerEnd = count > 0 ? begin(0) : log.textEnd().value;
    std::uint64_t total = headerEnd;
    for (const std::uint32_t i : messages) {
        if (i >= count) {
            throw std::out_of_range("no such message");
        }
        total += end(i) - begin(i);
    }

    log.checkUnchanged();
    RangeCopy copy(log, sink, progress, total);
    copy.copy(0, headerEnd);
    // A run of messages that follow one another in the log is one range of its bytes.
    for (std::size_t k = 0; k < messages.size();) {
        const std::size_t first = messages[k];
        std::size_t last = first;
        // For example, messages 4, 5, 6, 9 give one range from begin(4) to end(6), then one from
        // begin(9) to end(9).
        while (++k < messages.size() && messages[k] == last + 1) {
            last = messages[k];
        }
        copy.copy(begin(first), end(last));
        // Only the log's last message can lack a line end. This matters only when another range
        // follows, because the next marker would otherwise join its last line.
        if (last + 1 == count && k < messages.size()) {
            char lastByte = 0;
            log.readRange(ByteOffset(end(last) - 1), &lastByte, 1);
            if (lastByte != '\n') {
                copy.append("\n");
            }
        }
    }
    copy.finish();
    // Bytes rewritten while they were copied would make a log that was never on disk.
    log.checkUnchanged();
}

void saveLogSubset(const std::string& path, const LogIndex& log,
                   std::span<const std::uint32_t> messages, const SearchProgress& progress) {
    writeExportFile(path, log,
                    [&](const ByteSink& sink) { writeLogSubset(log, messages, sink, progress); });
}

}  // namespace veltrace
