/*
 * Parses a time the user writes into a TimeBound whose length is the precision written, and finds
 * where such a bound begins on the log's time line. Every field read narrows length to that
 * field's unit, and start accumulates the field values in milliseconds.
 */
#include "log/row/time_bound.h"

#include <charconv>

#include "log/row/time_line.h"

namespace veltrace {

namespace {

constexpr std::uint32_t kHour = 3'600'000;
constexpr std::uint32_t kMinute = 60'000;
constexpr std::uint32_t kSecond = 1000;

// Reads a number of minDigits to maxDigits digits from the front of text.
std::optional<std::uint32_t> takeNumber(std::string_view& text, std::size_t minDigits,
                                        std::size_t maxDigits) {
    // Reading at most maxDigits digits keeps from_chars within uint32 range, even for a 9-digit
    // day. The digits read are removed from text.
    std::size_t digits = 0;
    while (digits < text.size() && digits < maxDigits && text[digits] >= '0' &&
           text[digits] <= '9') {
        ++digits;
    }
    if (digits < minDigits) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    std::from_chars(text.data(), text.data() + digits, number);
    text.remove_prefix(digits);
    return number;
}

// Reads ":nn" of a value below limit from the front of text, when text goes on with a colon.
bool takeField(std::string_view& text, std::uint32_t limit, std::uint32_t unit, TimeBound& bound) {
    // Empty text succeeds without reading anything, so the minutes and seconds may be left out.
    if (text.empty()) {
        return true;
    }
    if (text.front() != ':') {
        return false;
    }
    text.remove_prefix(1);
    const auto value = takeNumber(text, 2, 2);
    if (!value || *value >= limit) {
        return false;
    }
    bound.start += *value * unit;
    bound.length = unit;
    return true;
}

}  // namespace

std::optional<TimeBound> parseTimeBound(std::string_view text) {
    TimeBound bound;
    if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        std::string_view dayText = text.substr(0, slash);
        const auto day = takeNumber(dayText, 1, 9);
        // The day must consist only of digits and be at least 1. "2/01" gives day index 1.
        if (!day || !dayText.empty() || *day == 0) {
            return std::nullopt;
        }
        bound.day = *day - 1;
        text.remove_prefix(slash + 1);
    }
    const auto hours = takeNumber(text, 1, 2);
    if (!hours || *hours > 23) {
        return std::nullopt;
    }
    bound.start = *hours * kHour;
    bound.length = kHour;
    const auto point = text.find('.');
    std::string_view fields = text.substr(0, point);
    // The minutes and seconds part may hold at most six characters, ":mm:ss". Anything left after
    // the seconds rejects the text. For example, "12:04:05" gives start 43,445,000 and length
    // 1000.
    if (fields.size() > 6 || !takeField(fields, 60, kMinute, bound) ||
        (!fields.empty() && !takeField(fields, 60, kSecond, bound)) || !fields.empty()) {
        return std::nullopt;
    }
    if (point != std::string_view::npos) {
        std::string_view fraction = text.substr(point + 1);
        // A fraction is accepted only after seconds. Each digit divides length by ten, so ".12"
        // gives length 10 and adds 120 to start.
        if (bound.length != kSecond || fraction.empty() || fraction.size() > 3) {
            return std::nullopt;
        }
        bound.length = kSecond;
        for (const char c : fraction) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            bound.length /= 10;
            bound.start += static_cast<std::uint32_t>(c - '0') * bound.length;
        }
    }
    return bound;
}

// With a day, the bound is placed directly. Without one, it goes on day 0 unless day 0's span ends
// at or before notEndingBefore. For example, 01:00 with length 3,600,000 and notEndingBefore
// 90,000,000 gives day (90,000,000−7,200,000)/86,400,000+1 = 1, so the place is 90,000,000.
std::int64_t placeBound(const TimeBound& bound, std::int64_t notEndingBefore) {
    if (bound.day) {
        return timeLinePlace(*bound.day, bound.start);
    }
    std::int64_t day = 0;
    if (timeLinePlace(0, bound.start) + bound.length <= notEndingBefore) {
        day = (notEndingBefore - bound.start - bound.length) / kDayMilliseconds + 1;
    }
    return timeLinePlace(static_cast<std::uint32_t>(day), bound.start);
}

}  // namespace veltrace
