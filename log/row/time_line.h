#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The log's own time line. A log's times are times of day; the messages of a log that runs past
// midnight read earlier again. A time more than 12 hours earlier than the previous timed message's
// starts a new day, so that a message logged a little out of order stays on its day. Messages
// without a time are skipped: they start no day and have no place on the line.
namespace veltrace {

inline constexpr std::int64_t kDayMilliseconds = 86'400'000;
inline constexpr std::uint32_t kNoTime = UINT32_MAX;

// Milliseconds since midnight of a time that reads hh:mm:ss with an optional fraction of a
// second (more than three digits are cut); none when the text does not begin so.
std::optional<std::uint32_t> timeOfDay(std::string_view time);

// The time of day of a message by its summary line (its Time field, trimmed); kNoTime when the
// field holds no time.
std::uint32_t summaryTimeOfDay(std::string_view summaryLine);

// Whether a message at time of day `now` starts a new day after one at `previous`.
inline bool startsDay(std::uint32_t previous, std::uint32_t now) {
    return previous > now && previous - now > kDayMilliseconds / 2;
}

// A message's place on the line: milliseconds since the midnight before the log's first day.
inline std::int64_t timeLinePlace(std::uint32_t day, std::uint32_t ofDay) {
    return std::int64_t{day} * kDayMilliseconds + ofDay;
}

// Follows the line message by message, in log order.
class TimeLine {
public:
    TimeLine() = default;
    // Goes on after a message at ofDay on day (counted from 0).
    TimeLine(std::uint32_t day, std::uint32_t ofDay) : day_(day), previous_(ofDay), timed_(true) {}

    // Takes the next timed message; returns whether it starts a new day.
    bool take(std::uint32_t ofDay) {
        const bool starts = timed_ && startsDay(previous_, ofDay);
        day_ += starts ? 1 : 0;
        previous_ = ofDay;
        timed_ = true;
        return starts;
    }

    std::uint32_t day() const { return day_; }
    // The place of the message taken last.
    std::int64_t place() const { return timeLinePlace(day_, previous_); }
    bool timed() const { return timed_; }

private:
    std::uint32_t day_ = 0;
    std::uint32_t previous_ = 0;
    bool timed_ = false;
};

}  // namespace veltrace
