#include "log/statistics/time_delta.h"

#include <cstdio>
#include <cstdlib>

#include "log/statistics/log_statistics.h"

namespace veltrace {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

}  // namespace

std::optional<std::int64_t> timeBetween(std::string_view from, std::string_view to,
                                        bool laterInLog) {
    const auto start = timeOfDay(from);
    const auto end = timeOfDay(to);
    if (!start || !end) {
        return std::nullopt;
    }
    std::int64_t delta = std::int64_t{*end} - std::int64_t{*start};
    if (laterInLog && delta < 0) {
        delta += kMillisecondsPerDay;
    } else if (!laterInLog && delta > 0) {
        delta -= kMillisecondsPerDay;
    }
    return delta;
}

std::string formatSeconds(std::int64_t milliseconds) {
    const std::int64_t size = std::llabs(milliseconds);
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%03lld", milliseconds < 0 ? "-" : "",
                  static_cast<long long>(size / 1000), static_cast<long long>(size % 1000));
    return text;
}

}  // namespace veltrace
