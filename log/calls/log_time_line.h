#pragma once

#include <cstdint>
#include <optional>

namespace veltrace {

// Where the messages of a log stand on its own time line, given one by one in log order with
// their times of day: a time more than 12 hours earlier than the previous one has passed
// midnight and starts a new day, so that spans across midnight come out right.
class LogTimeLine {
public:
    // Milliseconds from the first day's midnight.
    std::int64_t place(std::uint32_t timeOfDay);

    bool operator==(const LogTimeLine&) const = default;

private:
    std::optional<std::uint32_t> previous_;
    std::int64_t day_ = 0;
};

}  // namespace veltrace
