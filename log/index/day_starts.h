#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "log/row/time_line.h"

namespace veltrace {

// The days of a log's own time line, found while the log is indexed: the messages that start a
// day after the first, 4 bytes each and only one a day, so that any message's day is found at
// once from anywhere in the log.
class DayStarts {
public:
    // Takes the time of day of the next message, number message (kNoTime: it has none).
    void take(std::size_t message, std::uint32_t ofDay) {
        if (ofDay == kNoTime) {
            return;
        }
        if (!clock_.timed()) {
            firstTimeOfDay_ = ofDay;
        }
        if (clock_.take(ofDay)) {
            starts_.push_back(static_cast<std::uint32_t>(message));
        }
    }

    // The day of a message, counted from 0; a message without a time counts in the day of the
    // timed messages before it.
    std::uint32_t dayOf(std::size_t message) const;
    // How many days the messages taken span: 0 without a timed message.
    std::size_t dayCount() const { return clock_.timed() ? starts_.size() + 1 : 0; }
    // The time of day of the first timed message.
    std::optional<std::uint32_t> firstTimeOfDay() const {
        return clock_.timed() ? std::optional(firstTimeOfDay_) : std::nullopt;
    }

    // The days as they were before message first, to take messages again from there on; clock
    // is the line at the last timed message before first (an untimed one when there is none).
    DayStarts before(std::size_t first, TimeLine clock) const;

private:
    std::vector<std::uint32_t> starts_;
    TimeLine clock_;
    std::uint32_t firstTimeOfDay_ = 0;
};

}  // namespace veltrace
