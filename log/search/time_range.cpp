/*
 * Reads a time term's value into up to two bounds and places them on a log's time line as a
 * half-open span, or as a span of times of day repeated on every day. holds then tests a message's
 * place against that span.
 */
#include "log/search/time_range.h"

#include <limits>

#include "log/row/time_line.h"
#include "log/search/query.h"

namespace veltrace {

bool PlacedTimeRange::holds(std::uint32_t day, std::uint32_t ofDay) const {
    // An every-day range compares only the time of day, so 10:00 on any day falls within [09:00,
    // 11:00).
    const std::int64_t at = everyDay ? std::int64_t{ofDay} : timeLinePlace(day, ofDay);
    return at >= from && at < to;
}

TimeRange parseTimeRange(std::string_view value, std::size_t offset) {
    auto bound = [offset](std::string_view text, std::size_t at) {
        auto parsed = parseTimeBound(text);
        if (!parsed) {
            throw InvalidQuery("'" + std::string(text) + "' is no time", offset + at);
        }
        return parsed;
    };
    TimeRange range;
    const auto dots = value.find("..");
    if (dots == std::string_view::npos) {
        // A lone bound is both ends; without a day it becomes an every-day range, which
        // placeTimeRange reads from low alone.
        range.low = range.high = bound(value, 0);
        range.everyDay = !range.low->day;
        return range;
    }
    const std::string_view low = value.substr(0, dots);
    const std::string_view high = value.substr(dots + 2);
    if (!low.empty()) {
        range.low = bound(low, 0);
    }
    if (!high.empty()) {
        range.high = bound(high, dots + 2);
    }
    // Order is checked only when both ends name a day: the range fails when B's span ends at or
    // before A starts.
    if (range.low && range.high && range.low->day && range.high->day &&
        timeLinePlace(*range.high->day, range.high->start) + range.high->length <=
            timeLinePlace(*range.low->day, range.low->start)) {
        throw InvalidQuery("the range ends before it starts", offset + dots + 2);
    }
    return range;
}

PlacedTimeRange placeTimeRange(const TimeRange& range,
                               std::optional<std::uint32_t> firstTimeOfDay) {
    PlacedTimeRange placed;
    if (range.everyDay) {
        placed.everyDay = true;
        placed.from = range.low->start;
        placed.to = std::int64_t{range.low->start} + range.low->length;
        return placed;
    }
    // With no timed message, from and to stay 0, so holds is false everywhere.
    if (!firstTimeOfDay) {
        return placed;  // empty
    }
    const std::int64_t first = *firstTimeOfDay;
    placed.from =
        range.low ? placeBound(*range.low, first) : std::numeric_limits<std::int64_t>::min();
    placed.to = range.high
                    ? placeBound(*range.high, range.low ? placed.from : first) + range.high->length
                    : std::numeric_limits<std::int64_t>::max();
    return placed;
}

std::string exactTimeBound(std::string_view time, std::uint32_t day, std::size_t dayCount) {
    // Day 0 of a two-day log turns 12:00 into 1/12:00; a one-day log keeps the time as it is.
    std::string bound = dayCount > 1 ? std::to_string(day + 1) + "/" : std::string();
    return bound.append(time);
}

}  // namespace veltrace
