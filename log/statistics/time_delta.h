#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrace {

// The time from a message at time `from` on day fromDay of the log's own time line to one at
// `to` on day toDay (days counted from 0, as LogIndex::dayOf tells them), in milliseconds.
// Nothing when either is no time (see timeOfDay).
std::optional<std::int64_t> timeBetween(std::string_view from, std::uint32_t fromDay,
                                        std::string_view to, std::uint32_t toDay);

// Seconds with three decimals: "0.039", "-3.626", "99175.848"; for columns and files that a
// program reads on.
std::string formatSeconds(std::int64_t milliseconds);

// A time difference as a person reads it: seconds with three decimals, and a time of a day or
// more tells its days first: "1d 0.039", "-2d 3600.000".
std::string formatDelta(std::int64_t milliseconds);

}  // namespace veltrace
