#include "log/statistics/statistics_tally.h"

#include <optional>

#include "common/text_ops.h"
#include "log/statistics/log_statistics.h"

namespace veltrace {

void StatisticsTally::clear() {
    for (std::size_t f = 0; f < kRowFieldCount; ++f) {
        if (fields_[f].size() > kKeptValues) {
            fields_[f].clear();
            counterNumbers_[f].clear();
        } else {
            for (const std::uint32_t number : met_[f]) {
                fields_[f].resetCount(number);
            }
        }
        met_[f].clear();
    }
    timesOfDay_.clear();
    stackValues_.clear();
    timed_ = false;
}

void StatisticsTally::add(std::string_view summaryLine) {
    takeSummaryFields(summaryLine, summary_);
    const auto stackIndex = static_cast<std::size_t>(stackBy_);
    std::uint32_t stackValue = 0;
    for (std::size_t f = 1; f < kRowFieldCount; ++f) {  // every field but Time
        ValueTable& table = fields_[f];
        const std::uint32_t number = table.count(textTrim(summary_.text[f]));
        if (table.counts()[number] == 1) {
            met_[f].push_back(number);
        }
        if (f == stackIndex) {
            stackValue = number;
        }
    }
    const std::string_view time = textTrim(summary_[RowField::Time]);
    const std::optional<std::uint32_t> ofDay = timeOfDay(time);
    timesOfDay_.push_back(ofDay.value_or(kNoTime));
    stackValues_.push_back(stackValue);
    if (ofDay) {
        if (!timed_) {
            firstTime_.assign(time);
            timed_ = true;
        }
        lastTime_.assign(time);
    }
}

}  // namespace veltrace
