/*
 * Counts a log's messages into a StatisticsCounter: how often each field value occurs, the first
 * and last times, and chart slices of a fixed width split by the stacked field's value. Messages
 * come in one summary line at a time, or in bulk from a StatisticsTally whose value numbers are
 * mapped onto the counter's own. Both paths end in tick, which places the time on the clock and
 * adds to its slice. countMessages walks a log's summary lines, all of them or only the shown
 * ones, and can be cancelled.
 */
#include "log/statistics/log_statistics.h"

#include <algorithm>
#include <stdexcept>

#include "common/text_ops.h"
#include "log/search/text_matcher.h"

namespace veltrace {

StatisticsCounter::StatisticsCounter(ChartSlicing slicing) : slicing_(slicing) {}

void StatisticsCounter::add(std::string_view summaryLine, std::optional<std::uint32_t> day) {
    ++messages_;
    takeSummaryFields(summaryLine, summary_);
    std::uint32_t stackValue = 0;
    for (std::size_t f = 1; f < kRowFieldCount; ++f) {  // every field but Time
        const std::uint32_t number = fields_[f].count(textTrim(summary_.text[f]));
        // The stacked field's value number is the slot the chart counts this message under; it
        // stays 0 when Time is stacked.
        if (f == stackIndex()) {
            stackValue = number;
        }
    }
    addTime(textTrim(summary_[RowField::Time]), stackValue, day);
}

void StatisticsCounter::add(StatisticsTally& tally) {
    if (tally.stackBy_ != slicing_.stackBy) {
        throw std::invalid_argument("a tally must stack the field its counter stacks");
    }
    for (std::size_t f = 1; f < kRowFieldCount; ++f) {  // every field but Time
        const ValueTable& values = tally.fields_[f];
        // Caches, for each tally value number, the same value's number in this counter. New
        // entries start at UINT32_MAX, never a valid index, which forces a lookup.
        std::vector<std::uint32_t>& numbers = tally.counterNumbers_[f];
        numbers.resize(values.size(), UINT32_MAX);
        for (const std::uint32_t number : tally.met_[f]) {
            // Checked, not trusted: the tally may have been taken into another counter before.
            const std::string& value = values.values()[number];
            if (numbers[number] >= fields_[f].size() ||
                fields_[f].values()[numbers[number]] != value) {
                numbers[number] = fields_[f].number(value);
            }
            fields_[f].addCount(numbers[number], values.counts()[number]);
        }
    }
    // Read before the ticks below raise timedMessages_, so the tally's first time is kept only
    // when this counter had no timed message yet.
    const bool timedBefore = timedMessages_ > 0;
    const std::vector<std::uint32_t>& stackNumbers = tally.counterNumbers_[stackIndex()];
    for (std::size_t k = 0; k < tally.timesOfDay_.size(); ++k) {
        ++messages_;
        if (tally.timesOfDay_[k] != kNoTime) {
            // Tally messages carry no day, so the clock takes the time of day alone; the stack
            // value goes through the cached numbers.
            tick(tally.timesOfDay_[k], stackIndex() == 0 ? 0 : stackNumbers[tally.stackValues_[k]]);
        }
    }
    if (tally.timed_) {
        if (!timedBefore) {
            firstText_ = tally.firstTime_;
        }
        lastText_ = tally.lastTime_;
    }
}

void StatisticsCounter::addTime(std::string_view time, std::uint32_t stackValue,
                                std::optional<std::uint32_t> day) {
    const std::optional<std::uint32_t> ofDay = timeOfDay(time);
    // A message whose time does not parse is still counted, but it adds nothing to the span or the
    // chart.
    if (!ofDay) {
        return;
    }
    tick(*ofDay, stackValue, day);
    lastText_.assign(time);
    // tick has already raised the count, so 1 means this was the first timed message.
    if (timedMessages_ == 1) {
        firstText_.assign(time);
    }
}

void StatisticsCounter::tick(std::uint32_t ofDay, std::uint32_t stackValue,
                             std::optional<std::uint32_t> day) {
    if (day) {
        clock_ = TimeLine(*day, ofDay);
    } else {
        clock_.take(ofDay);
    }
    if (timedMessages_++ == 0) {
        firstTime_ = clock_.place();
    }
    // A slice width of zero turns the chart off; the span and rate still work.
    if (slicing_.sliceMilliseconds == 0) {
        return;
    }
    // With 1000 ms slices, a message 2500 ms after the first lands in slice 2, which is added if
    // the chart is shorter.
    const auto slice = static_cast<std::size_t>(sinceFirst() / slicing_.sliceMilliseconds);
    if (slice >= slices_.size()) {
        slices_.resize(slice + 1);
    }
    ChartSlice& bar = slices_[slice];
    if (bar.messages++ == 0) {
        // messages_ already counts this message, so messages_ - 1 is its zero-based index.
        bar.firstCounted = messages_ - 1;
    }
    if (stackValue >= bar.byValue.size()) {
        bar.byValue.resize(stackValue + 1);
    }
    ++bar.byValue[stackValue];
}

std::uint64_t StatisticsCounter::sinceFirst() const {
    // A message logged a little before the first one counts as at its time.
    return static_cast<std::uint64_t>(std::max<std::int64_t>(clock_.place() - firstTime_, 0));
}

std::vector<FieldValueCount> StatisticsCounter::counts(RowField field) const {
    const ValueTable& table = fields_[static_cast<std::size_t>(field)];
    std::vector<FieldValueCount> counts;
    counts.reserve(table.size());
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (!table.values()[k].empty()) {
            counts.push_back({table.values()[k], table.counts()[k]});
        }
    }
    // Most frequent first, with ties in ascending value order.
    std::sort(counts.begin(), counts.end(), [](const FieldValueCount& a, const FieldValueCount& b) {
        return a.count != b.count ? a.count > b.count : a.value < b.value;
    });
    return counts;
}

std::optional<TimeSpan> StatisticsCounter::span() const {
    if (timedMessages_ == 0) {
        return std::nullopt;
    }
    return TimeSpan{firstText_, lastText_, sinceFirst()};
}

std::optional<double> StatisticsCounter::messagesPerSecond() const {
    // Zero elapsed time gives no rate rather than a division by zero; 500 timed messages over
    // 250000 ms give 2.0.
    if (timedMessages_ == 0 || sinceFirst() == 0) {
        return std::nullopt;
    }
    return static_cast<double>(timedMessages_) * 1000.0 / static_cast<double>(sinceFirst());
}

void countMessages(const LogIndex& log, StatisticsCounter& counter,
                   std::optional<std::span<const std::uint32_t>> shown,
                   const SearchProgress& progress) {
    // An empty shown list counts nothing and reports no progress.
    if (shown && shown->empty()) {
        return;
    }
    ProgressPace pace(progress, log.textEnd().value);
    std::size_t next = 0;  // in shown: the next message to count
    const std::size_t first = shown ? shown->front() : 0;
    log.forEachSummaryLine(MessageNumber(first),
                           [&](MessageNumber message, std::string_view summary) {
                               if (progress) {
                                   pace.reached(log.markerOffset(message).value);
                                   if (!pace.goOn()) {
                                       throw SearchCancelled();
                                   }
                               }
                               if (!shown) {
                                   counter.add(summary);
                                   return true;
                               }
                               // shown is walked in step with the lines from its first entry, so
                               // it must list messages in ascending order; lines not listed are
                               // skipped.
                               if ((*shown)[next] != message.value) {
                                   return true;
                               }
                               counter.add(summary, log.dayOf(message));
                               // Returning false stops the walk once the last shown message is
                               // counted.
                               return ++next < shown->size();
                           });
    if (progress) {
        pace.reached(log.textEnd().value);
        if (!pace.report()) {
            throw SearchCancelled();
        }
    }
}

}  // namespace veltrace
