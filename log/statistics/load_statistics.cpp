#include "log/statistics/load_statistics.h"

#include <algorithm>

#include "log/index/log_index.h"
#include "log/scan/block_scan.h"

namespace veltrace {

void LoadStatistics::consumeBlock(std::size_t block, std::uint64_t offset, std::string_view bytes,
                                  const BlockMarkers& markers) {
    std::unique_ptr<BlockCount> count =
        counts_.spare([&] { return std::make_unique<BlockCount>(counter_.slicing().stackBy); });
    count->markers = markers.markers.size();
    count->tally.clear();
    // The markers whose summary lines reach past the block come last: each summary line lies
    // below that of the marker before.
    std::size_t k = 0;
    for (; k < markers.markers.size() && !markers.markers[k].open; ++k) {
        const BlockMarker& marker = markers.markers[k];
        count->tally.add(bytes.substr(static_cast<std::size_t>(marker.summaryStart - offset),
                                      static_cast<std::size_t>(std::min<std::uint64_t>(
                                          marker.summaryEnd - marker.summaryStart, UINT32_MAX))));
    }
    count->counted = k;
    counts_.put(block, std::move(count));
}

void LoadStatistics::blockStitched(const LogIndex& index, std::size_t block, std::uint64_t offset,
                                   std::string_view bytes) {
    std::unique_ptr<BlockCount> count = counts_.take(block);
    const std::size_t known = index.messageCount();
    if (count && count->counted > 0 && count->markers <= known) {
        // A summary line that ends in its block ends below those of every message before it, so
        // the line ends that ended it ended theirs: the messages before the block are final.
        const std::size_t first = known - count->markers;
        for (; next_ < first; ++next_) {
            readBack(index, next_, offset, bytes);
        }
        counter_.add(count->tally);
        next_ = first + count->counted;
    }
    for (; next_ + kSettledAfter < known; ++next_) {
        readBack(index, next_, offset, bytes);
    }
    counts_.reuse(std::move(count));
}

void LoadStatistics::finish(const LogIndex& log) {
    for (; next_ < log.messageCount(); ++next_) {
        readBack(log, next_, 0, {});
    }
}

void LoadStatistics::readBack(const LogIndex& index, std::size_t message, std::uint64_t offset,
                              std::string_view bytes) {
    const MessageRecord record = index.record(MessageNumber(message));
    if (record.summaryOffset >= offset &&
        record.summaryOffset + record.summaryLength <= offset + bytes.size()) {
        counter_.add(bytes.substr(static_cast<std::size_t>(record.summaryOffset - offset),
                                  record.summaryLength));
        return;
    }
    line_.resize(record.summaryLength);
    index.readRange(ByteOffset(record.summaryOffset), line_.data(), line_.size());
    counter_.add(line_);
}

}  // namespace veltrace
