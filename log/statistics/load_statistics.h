#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "log/scan/block_consumer.h"
#include "log/statistics/log_statistics.h"

namespace veltrace {

// Counts every message of a log while the log is loaded, so that its bytes are read once: a
// message's summary line is taken from the block at hand where it lies there, else read back
// from the file (the few lines that straddle a block's end). Messages are counted in list order.
class LoadStatistics : public BlockConsumer {
public:
    explicit LoadStatistics(StatisticsCounter& counter) : counter_(counter) {}

    void consumeBlock(std::size_t, std::uint64_t, std::string_view) override {}
    void blockStitched(const LogIndex& index, std::size_t, std::uint64_t offset,
                       std::string_view bytes) override;

    // Counts the messages still open once the log is loaded.
    void finish(const LogIndex& log);

private:
    // A message's summary line may lie in either of the two messages below it, when it has
    // fewer than three lines: its record is final once this many messages follow it.
    static constexpr std::size_t kSettledAfter = 3;

    void add(const LogIndex& index, std::size_t message, std::uint64_t offset,
             std::string_view bytes);

    StatisticsCounter& counter_;
    std::size_t next_ = 0;  // the first message not counted yet
    std::string line_;      // a summary line read back from the file
};

}  // namespace veltrace
