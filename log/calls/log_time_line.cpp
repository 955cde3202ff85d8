/*
 * Places times of day, given in log order, on one time line, adding a day whenever the time falls
 * back by more than twelve hours.
 */
#include "log/calls/log_time_line.h"

namespace veltrace {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
constexpr std::uint32_t kHalfDay = 43'200'000;

}  // namespace

std::int64_t LogTimeLine::place(std::uint32_t timeOfDay) {
    // Later times, equal ones and drops of twelve hours or less keep the current day.
    if (previous_ && *previous_ > timeOfDay && *previous_ - timeOfDay > kHalfDay) {
        ++day_;
    }
    previous_ = timeOfDay;
    return day_ * kMillisecondsPerDay + timeOfDay;
}

}  // namespace veltrace
