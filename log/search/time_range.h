#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log/row/time_bound.h"

// Time terms of a query: a time or a range of times, placed on the log's own time line.
namespace veltrace {

// time:A..B, time:A.., time:..B, or time:A alone. A without a day is the first span named A that
// ends at or after the log's first timed message, B without a day the first span named B that
// ends at or after the start of A (or of the log, when A is left out). A alone without a day is
// its span on every day.
struct TimeRange {
    std::optional<TimeBound> low;
    std::optional<TimeBound> high;
    bool everyDay = false;  // A alone, without a day: low holds it

    bool operator==(const TimeRange&) const = default;
};

// The places [from, to) on a log's time line (see time_line.h) that a range covers; for a
// range of every day, the times of day [from, to).
struct PlacedTimeRange {
    std::int64_t from = 0;
    std::int64_t to = 0;
    bool everyDay = false;

    bool holds(std::uint32_t day, std::uint32_t ofDay) const;
};

// Parses the value of a time term. Fails with InvalidQuery, at offset plus the place of the
// fault, for a bound that is no time and for a range whose days put its end before its start.
TimeRange parseTimeRange(std::string_view value, std::size_t offset);

// Places a range on the line of a log whose first timed message is at firstTimeOfDay on its
// first day (none: the log has no time, and the range holds nothing).
PlacedTimeRange placeTimeRange(const TimeRange& range, std::optional<std::uint32_t> firstTimeOfDay);

// A message's time as a bound that names it alone: with its day (counted from 0, written from 1)
// when the log spans more than one day.
std::string exactTimeBound(std::string_view time, std::uint32_t day, std::size_t dayCount);

}  // namespace veltrace
