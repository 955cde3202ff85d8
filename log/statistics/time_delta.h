#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrace {

// The time from the message with time `from` to the one with time `to`, in milliseconds;
// laterInLog says whether `to` stands after `from` in the log. The log's clock runs on across
// midnight: a message later in the log whose clock reads earlier is on the next day (and the
// other way round for an earlier one). Nothing when either is no time (see timeOfDay).
std::optional<std::int64_t> timeBetween(std::string_view from, std::string_view to,
                                        bool laterInLog);

// Seconds with three decimals: "0.039", "-3.626", "86400.000".
std::string formatSeconds(std::int64_t milliseconds);

}  // namespace veltrace
