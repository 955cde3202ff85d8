/*
 * Reads a time of day from the start of a text and returns it as milliseconds since midnight. The
 * text must begin with the exact shape hh:mm:ss within valid ranges, and up to three fraction
 * digits are added. summaryTimeOfDay applies this to a summary line's trimmed Time field and turns
 * failure into kNoTime.
 */
#include "log/row/time_line.h"

#include "common/text_ops.h"
#include "log/row/row_fields.h"

namespace veltrace {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::uint32_t> timeOfDay(std::string_view time) {
    constexpr std::string_view kShape = "99:99:99";
    // Text shorter than "hh:mm:ss" cannot hold a time. Rejecting it here also keeps the indexing
    // below in bounds.
    if (time.size() < kShape.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] == '9' ? !isDigit(time[i]) : time[i] != kShape[i]) {
            return std::nullopt;
        }
    }
    auto twoDigits = [&](std::size_t at) {
        return static_cast<std::uint32_t>((time[at] - '0') * 10 + (time[at + 1] - '0'));
    };
    const std::uint32_t hours = twoDigits(0);
    const std::uint32_t minutes = twoDigits(3);
    const std::uint32_t seconds = twoDigits(6);
    if (hours > 23 || minutes > 59 || seconds > 59) {
        return std::nullopt;
    }
    std::uint32_t milliseconds = 0;
    // scale runs 100, 10, 1 and then 0, which ends the loop. "12:00:00.5" adds 500, ".1234" adds
    // 123, and a lone "." adds 0.
    if (time.size() > kShape.size() && time[kShape.size()] == '.') {
        std::uint32_t scale = 100;
        for (std::size_t i = kShape.size() + 1; i < time.size() && isDigit(time[i]) && scale > 0;
             ++i, scale /= 10) {
            milliseconds += static_cast<std::uint32_t>(time[i] - '0') * scale;
        }
    }
    // For example, 01:02:03.4 gives ((1*60+2)*60+3)*1000+400 = 3,723,400.
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

std::uint32_t summaryTimeOfDay(std::string_view summaryLine) {
    return timeOfDay(textTrim(summaryTimeField(summaryLine))).value_or(kNoTime);
}

}  // namespace veltrace
