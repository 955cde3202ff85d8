/*
 * Checks the time between two log times on numbered days, and how a delta is formatted as seconds
 * with an optional day count.
 */
#include "log/statistics/time_delta.h"

#include <gtest/gtest.h>

namespace veltrace {
namespace {

TEST(TimeDelta, MeasuresOnTheLogsTimeLine) {
    // Each day apart adds 86,400,000 ms, so 23:59:59.900 on day 0 to 00:00:00.100 on day 1 is 200.
    // Times out of order on one day give a negative delta. An empty, non-time or out-of-range time
    // gives no result.
    const struct {
        const char* from;
        std::uint32_t fromDay;
        const char* to;
        std::uint32_t toDay;
        std::optional<std::int64_t> milliseconds;
    } cases[] = {
        {"12:00:00.000", 0, "12:00:00.039", 0, 39},
        {"12:00:03.626", 0, "12:00:00.000", 0, -3'626},
        {"12:00:00.000", 0, "12:00:00.000", 0, 0},
        {"23:59:59.900", 0, "00:00:00.100", 1, 200},
        {"00:00:00.100", 1, "23:59:59.900", 0, -200},
        // A message logged a little out of order stays on its day.
        {"12:00:00.500", 0, "12:00:00.100", 0, -400},
        {"12:00:00.000", 0, "12:00:00.000", 1, 86'400'000},
        {"12:00:00", 0, "12:00:01.5", 0, 1'500},
        {"12:00:00.000", 0, "", 0, std::nullopt},
        {"Frame", 0, "12:00:00.000", 0, std::nullopt},
        {"12:00:00.000", 0, "25:00:00.000", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeBetween(c.from, c.fromDay, c.to, c.toDay), c.milliseconds)
            << c.from << " -> " << c.to;
    }
}

TEST(TimeDelta, FormatsSecondsToTheMillisecondWithDaysOver24Hours) {
    // Days split off only once the magnitude reaches a full day, with the sign in front: minus two
    // days and one hour reads -2d 3600.000. formatSeconds never splits, giving 86400.039.
    const struct {
        std::int64_t milliseconds;
        const char* text;
    } cases[] = {
        {39, "0.039"},
        {3'626, "3.626"},
        {-3'626, "-3.626"},
        {0, "0.000"},
        {-7, "-0.007"},
        {86'399'999, "86399.999"},
        {86'400'000, "1d 0.000"},
        {86'400'039, "1d 0.039"},
        {-2 * 86'400'000 - 3'600'000, "-2d 3600.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDelta(c.milliseconds), c.text) << c.milliseconds;
    }
    EXPECT_EQ(formatSeconds(86'400'039), "86400.039");
}

}  // namespace
}  // namespace veltrace
