#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrace {

// A time as the user names it (a query's time term, Go to): the whole span it covers, as precise as
// it is written ("12:04" is a minute, "12:04:05.1" a tenth of a second), on a day of the log's line
// when it names one.
struct TimeBound {
    std::optional<std::uint32_t> day;  // counted from 0; written counted from 1 ("2/00:01")
    std::uint32_t start = 0;           // milliseconds since midnight
    std::uint32_t length = 0;          // milliseconds

    bool operator==(const TimeBound&) const = default;
};

// Parses a time bound "[D/]hh[:mm[:ss[.f]]]" (f: one to three digits); none when it is no time.
std::optional<TimeBound> parseTimeBound(std::string_view text);

// The place on the log's time line where the bound's span begins: on its day, or, without a
// day, the first span it names that ends at or after place notEndingBefore.
std::int64_t placeBound(const TimeBound& bound, std::int64_t notEndingBefore);

}  // namespace veltrace
