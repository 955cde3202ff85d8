#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log/scan/block_consumer.h"
#include "log/scan/block_results.h"
#include "log/statistics/log_statistics.h"

namespace veltrace {

// Counts every message of a log while the log is loaded, so that its bytes are read once. The
// workers that scan the blocks count the messages whose summary lines lie whole in their block,
// each block in a tally of its own; the loading thread takes the tallies in, block by block, and
// counts the few messages whose summary lines reach past their block's end by reading those
// lines back from the file. Messages are counted in list order.
class LoadStatistics : public BlockConsumer {
public:
    explicit LoadStatistics(StatisticsCounter& counter) : counter_(counter) {}

    void consumeBlock(std::size_t block, std::uint64_t offset, std::string_view bytes,
                      const BlockMarkers& markers) override;
    void blockStitched(const LogIndex& index, std::size_t block, std::uint64_t offset,
                       std::string_view bytes) override;

    // Counts the messages still open once the log is loaded.
    void finish(const LogIndex& log);

private:
    // A block's count: its first `counted` markers' messages in the tally, the rest of its
    // markers' messages left to be read back.
    struct BlockCount {
        explicit BlockCount(RowField stackBy) : tally(stackBy) {}

        std::size_t markers = 0;
        std::size_t counted = 0;
        StatisticsTally tally;
    };

    // A message's summary line may lie in either of the two messages below it, when it has
    // fewer than three lines: its record is final once this many messages follow it.
    static constexpr std::size_t kSettledAfter = 3;

    void readBack(const LogIndex& index, std::size_t message, std::uint64_t offset,
                  std::string_view bytes);

    StatisticsCounter& counter_;
    std::size_t next_ = 0;  // the first message not counted yet
    std::string line_;      // a summary line read back from the file
    BlockResults<BlockCount> counts_;
};

}  // namespace veltrace
