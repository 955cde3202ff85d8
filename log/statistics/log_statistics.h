#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/index/log_index.h"
#include "log/row/row_fields.h"
#include "log/row/time_line.h"
#include "log/search/message_search.h"
#include "log/statistics/statistics_tally.h"
#include "log/statistics/value_table.h"

namespace veltrace {

// A value of a field and how many of the counted messages carry it.
struct FieldValueCount {
    std::string value;
    std::uint64_t count = 0;
};

// The first and last time of the counted messages, as their Time fields read (trimmed), and the
// time between them with every midnight passed on the way counted in.
struct TimeSpan {
    std::string first;
    std::string last;
    std::uint64_t milliseconds = 0;
};

// How a chart of messages over time is cut: slices of the given width from the first time on,
// each split by the values of one field (not Time). A width of 0 draws no chart.
struct ChartSlicing {
    std::uint64_t sliceMilliseconds = 0;
    RowField stackBy = RowField::From;
};

// One bar of the chart: its messages, and of them how many carry each value of the stacked
// field, by the value's number in StatisticsCounter::stackValues() (missing at the end: none).
// firstCounted is how many messages were counted before its first one, so that a chart can go
// to that message.
struct ChartSlice {
    std::uint64_t messages = 0;
    std::uint64_t firstCounted = 0;
    std::vector<std::uint64_t> byValue;
};

// Counts messages given one by one by their summary lines: per value of each field that queries
// name (From, TEI, the protocols and messages of layers 2 to 5), as a field term sees the value
// (taken from the summary line, trimmed); the time they span; and, when asked, a chart of them
// over time, on the log's own time line. Only a value not seen before allocates.
class StatisticsCounter {
public:
    explicit StatisticsCounter(ChartSlicing slicing = {});

    // A message of the log; with its day on the log's time line (LogIndex::dayOf) when the
    // messages counted are not all the log's, so that those between still count.
    void add(std::string_view summaryLine, std::optional<std::uint32_t> day = std::nullopt);
    // Takes in the messages of a tally, which follow those counted so far; counts, clock and
    // chart come out as if they had been added one by one. The tally must stack the field this
    // counter stacks.
    void add(StatisticsTally& tally);

    std::uint64_t messages() const { return messages_; }
    // The values of field that some message carries (an empty field counts for none), the
    // most frequent first, ties by value. Not for Time.
    std::vector<FieldValueCount> counts(RowField field) const;
    // None until a message with a time was counted.
    std::optional<TimeSpan> span() const;
    // The messages with a time per second of their span; none while the span is empty.
    std::optional<double> messagesPerSecond() const;

    const ChartSlicing& slicing() const { return slicing_; }
    // Slice k holds the messages whose time lies k slice widths or more, and less than k + 1,
    // after the first time; messages without a time are left out.
    const std::vector<ChartSlice>& slices() const { return slices_; }
    // The stacked field's values (trimmed, the empty one included) by their number.
    const std::vector<std::string>& stackValues() const { return fields_[stackIndex()].values(); }

private:
    std::size_t stackIndex() const { return static_cast<std::size_t>(slicing_.stackBy); }
    void addTime(std::string_view time, std::uint32_t stackValue, std::optional<std::uint32_t> day);
    // Moves the clock on to the time of day of the message counted last, on its day when that
    // is given.
    void tick(std::uint32_t ofDay, std::uint32_t stackValue,
              std::optional<std::uint32_t> day = std::nullopt);
    std::uint64_t sinceFirst() const;

    ChartSlicing slicing_;
    std::uint64_t messages_ = 0;
    std::array<ValueTable, kRowFieldCount> fields_;
    SummaryFields summary_;
    // The clock: the place of the first timed message, and of the one counted last.
    std::uint64_t timedMessages_ = 0;
    std::int64_t firstTime_ = 0;
    TimeLine clock_;
    std::string firstText_;
    std::string lastText_;
    std::vector<ChartSlice> slices_;
};

// Gives the counter every message of the log in list order, or with shown only those it names
// (ascending), reading their summary lines in one pass. Fails with SearchCancelled when progress
// cancels, with FileChanged when the log changed under it.
void countMessages(const LogIndex& log, StatisticsCounter& counter,
                   std::optional<std::span<const std::uint32_t>> shown = std::nullopt,
                   const SearchProgress& progress = {});

}  // namespace veltrace
