/*
 * Finds a message's day by binary search over the day-start message numbers, and cuts those starts
 * back for a rescan.
 */
#include "log/index/day_starts.h"

#include <algorithm>

namespace veltrace {

std::uint32_t DayStarts::dayOf(std::size_t message) const {
    // upper_bound puts a message that starts a day into that new day, not into the one before.
    return static_cast<std::uint32_t>(std::upper_bound(starts_.begin(), starts_.end(), message) -
                                      starts_.begin());
}

DayStarts DayStarts::before(std::size_t first, TimeLine clock) const {
    DayStarts days;
    days.starts_.assign(starts_.begin(), std::lower_bound(starts_.begin(), starts_.end(), first));
    days.clock_ = clock;
    days.firstTimeOfDay_ = firstTimeOfDay_;
    return days;
}

}  // namespace veltrace
