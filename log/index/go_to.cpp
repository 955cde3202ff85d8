/*
 * Parses the Go to box into a message number or a time bound, and tests messages in log order
 * against that time on the log's time line.
 */
#include "log/index/go_to.h"

#include <charconv>

#include "common/text_ops.h"

namespace veltrace {

GoToTarget parseGoTo(std::string_view text) {
    std::string_view input = textTrim(text);
    GoToTarget target;
    if (input.starts_with('#')) {
        input.remove_prefix(1);
        std::size_t number = 0;
        const auto [end, error] =
            std::from_chars(input.data(), input.data() + input.size(), number);
        // A bare '#', trailing characters, a sign, or a number too large for size_t all leave the
        // target Invalid.
        if (!input.empty() && error == std::errc() && end == input.data() + input.size()) {
            target.kind = GoToTarget::Kind::Number;
            target.number = number;
        }
        return target;
    }
    const std::optional<TimeBound> bound = parseTimeBound(input);
    if (!bound) {
        return target;
    }
    target.kind = GoToTarget::Kind::Time;
    target.time = input;
    target.bound = *bound;
    return target;
}

bool TimeSeek::atOrAfter(std::string_view timeKey) {
    const std::optional<std::uint32_t> ofDay = timeOfDay(timeKey);
    if (!ofDay) {
        return false;
    }
    if (!line_.timed()) {
        // The wanted place is computed once, from the first timed message's time of day. Later
        // messages only advance the line toward it.
        wanted_ = placeBound(time_, *ofDay);
    }
    line_.take(*ofDay);
    return line_.place() >= wanted_;
}

bool TimeSeek::beforeTheLog() const {
    return !time_.day && line_.day() == 0 && wanted_ >= kDayMilliseconds;
}

}  // namespace veltrace
