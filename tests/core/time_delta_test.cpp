#include "log/statistics/time_delta.h"

#include <gtest/gtest.h>

namespace veltrace {
namespace {

TEST(TimeDelta, CountsOnOverMidnightInLogOrder) {
    const struct {
        const char* from;
        const char* to;
        bool laterInLog;
        std::optional<std::int64_t> milliseconds;
    } cases[] = {
        {"12:00:00.000", "12:00:00.039", true, 39},
        {"12:00:03.626", "12:00:00.000", false, -3'626},
        {"12:00:00.000", "12:00:00.000", true, 0},
        {"12:00:00.000", "12:00:00.000", false, 0},
        {"23:59:59.900", "00:00:00.100", true, 200},
        {"00:00:00.100", "23:59:59.900", false, -200},
        {"23:00:00.000", "01:00:00.000", true, 2 * 3'600'000},
        {"12:00:00", "12:00:01.5", true, 1'500},
        {"12:00:00.000", "", true, std::nullopt},
        {"Frame", "12:00:00.000", true, std::nullopt},
        {"12:00:00.000", "25:00:00.000", true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeBetween(c.from, c.to, c.laterInLog), c.milliseconds)
            << c.from << " -> " << c.to;
    }
}

TEST(TimeDelta, FormatsSecondsToTheMillisecond) {
    const struct {
        std::int64_t milliseconds;
        const char* text;
    } cases[] = {
        {39, "0.039"}, {3'626, "3.626"}, {-3'626, "-3.626"},
        {0, "0.000"},  {-7, "-0.007"},   {86'400'000, "86400.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatSeconds(c.milliseconds), c.text) << c.milliseconds;
    }
}

}  // namespace
}  // namespace veltrace
