/*
 * Works out the time between two log times on the log's time line, and writes milliseconds as
 * seconds, or as days and seconds.
 */
#include "log/statistics/time_delta.h"

#include <cstdio>
#include <cstdlib>

#include "log/row/time_line.h"

namespace veltrace {

std::optional<std::int64_t> timeBetween(std::string_view from, std::uint32_t fromDay,
                                        std::string_view to, std::uint32_t toDay) {
    const auto start = timeOfDay(from);
    const auto end = timeOfDay(to);
    if (!start || !end) {
        return std::nullopt;
    }
    // Either side failing to read as a time of day gives nothing; the result is negative when `to`
    // lies before `from`.
    return timeLinePlace(toDay, *end) - timeLinePlace(fromDay, *start);
}

std::string formatSeconds(std::int64_t milliseconds) {
    const std::int64_t size = std::llabs(milliseconds);
    char text[32];
    // Sign and magnitude are written apart so the remainder is never negative: -3626 gives size
    // 3626, hence "-3.626"; %03lld pads 39 to "0.039".
    std::snprintf(text, sizeof text, "%s%lld.%03lld", milliseconds < 0 ? "-" : "",
                  static_cast<long long>(size / 1000), static_cast<long long>(size % 1000));
    return text;
}

std::string formatDelta(std::int64_t milliseconds) {
    const std::int64_t size = std::llabs(milliseconds);
    const std::int64_t days = size / kDayMilliseconds;
    if (days == 0) {
        return formatSeconds(milliseconds);
    }
    // The seconds are what is left of the magnitude after whole days, so kDayMilliseconds + 39
    // gives "1d 0.039".
    const std::int64_t rest = size % kDayMilliseconds;
    char text[48];
    std::snprintf(text, sizeof text, "%s%lldd %lld.%03lld", milliseconds < 0 ? "-" : "",
                  static_cast<long long>(days), static_cast<long long>(rest / 1000),
                  static_cast<long long>(rest % 1000));
    return text;
}

}  // namespace veltrace
