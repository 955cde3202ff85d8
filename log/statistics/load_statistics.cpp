#include "log/statistics/load_statistics.h"

#include "log/index/log_index.h"

namespace veltrace {

void LoadStatistics::blockStitched(const LogIndex& index, std::size_t, std::uint64_t offset,
                                   std::string_view bytes) {
    for (; next_ + kSettledAfter < index.messageCount(); ++next_) {
        add(index, next_, offset, bytes);
    }
}

void LoadStatistics::finish(const LogIndex& log) {
    for (; next_ < log.messageCount(); ++next_) {
        add(log, next_, 0, {});
    }
}

void LoadStatistics::add(const LogIndex& index, std::size_t message, std::uint64_t offset,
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
