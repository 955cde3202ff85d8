/*
 * Tests the search time handling, with every time in milliseconds since midnight. It checks when a
 * backward step in time starts a new day, how one bound is parsed into an optional day, a start
 * and a span, and how time queries select messages from the sample log shifted across midnight. It
 * also checks how a parsed range is placed on the log's own time line, anchored at the log's first
 * time, and which ranges are rejected as errors.
 */
#include "log/search/time_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/row/time_line.h"
#include "log/search/query.h"
#include "log/search/query_evaluator.h"
#include "midnight_log.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

constexpr std::uint32_t kMinute = 60'000;
constexpr std::uint32_t kHour = 60 * kMinute;

// Only a backward step of strictly more than 12 hours starts a day. From 12h+1 ms to 0 starts one,
// from exactly 12h to 0 does not, and a forward jump such as 1h to 23h never does.
TEST(TimeLine, AStepBackOfMoreThan12HoursStartsADay) {
    const struct {
        std::uint32_t previous;
        std::uint32_t now;
        bool starts;
    } cases[] = {
        {23 * kHour, 1 * kHour, true},
        {12 * kHour + 1, 0, true},
        {12 * kHour, 0, false},  // exactly 12 hours
        {10 * kHour + 5000, 10 * kHour + 4000, false},
        {1 * kHour, 23 * kHour, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startsDay(c.previous, c.now), c.starts) << c.previous << " " << c.now;
    }
}

// The span is the unit of the last field written, so "00:01:03.1" gives start 63100 and span 100.
// A "2/" prefix becomes day index 1. Days start at 1, so "0/" fails. Minutes need two digits,
// while the hour may have one. A fraction is allowed only after seconds and may have at most three
// digits.
TEST(TimeRange, ABoundCoversTheSpanItNamesAsPreciseAsItIsWritten) {
    const struct {
        const char* text;
        std::optional<TimeBound> bound;
    } cases[] = {
        {"23", TimeBound{std::nullopt, 23 * kHour, kHour}},
        {"9:05", TimeBound{std::nullopt, 9 * kHour + 5 * kMinute, kMinute}},
        {"23:58", TimeBound{std::nullopt, 23 * kHour + 58 * kMinute, kMinute}},
        {"00:01:03", TimeBound{std::nullopt, kMinute + 3000, 1000}},
        {"00:01:03.1", TimeBound{std::nullopt, kMinute + 3100, 100}},
        {"00:01:03.12", TimeBound{std::nullopt, kMinute + 3120, 10}},
        {"2/00:01:03.120", TimeBound{1, kMinute + 3120, 1}},
        {"1/00:00", TimeBound{0, 0, kMinute}},
        {"25:00", std::nullopt},
        {"12:60", std::nullopt},
        {"12:00:60", std::nullopt},
        {"abc", std::nullopt},
        {"12:0", std::nullopt},
        {"12:00:00.1234", std::nullopt},
        {"12:00.5", std::nullopt},
        {"0/12:00", std::nullopt},
        {"/12:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseTimeBound(c.text), c.bound) << c.text;
    }
}

// Time terms on the sample log moved over midnight.
TEST(TimeRange, RangesCompareOnTheLogsOwnTimeLine) {
    testing::ScratchDir dir;
    const LogIndex log =
        LogIndex::load(dir.write("midnight.log", testing::midnightLog(VELTRACE_SAMPLE_LOG)));
    // The sample log has 66 messages, and two days show that the midnight shift took effect.
    ASSERT_EQ(log.messageCount(), 66u);
    ASSERT_EQ(log.days().dayCount(), 2u);
    for (const testing::MidnightRange& c : testing::kMidnightRanges) {
        QueryEvaluator evaluator(parseQuery(c.query), false);
        const std::vector<std::uint32_t> found = filterMessages(log, evaluator);
        EXPECT_EQ(found.size(), c.count) << c.query;
        if (!found.empty()) {
            // The found indices count from 0, while the expected first and last messages count
            // from 1.
            EXPECT_EQ(found.front() + 1, c.first) << c.query;
            EXPECT_EQ(found.back() + 1, c.last) << c.query;
        }
    }
}

// A range that begins late in the day and ends early runs into the next day; a range whose days
// put its end before its start is an error.
TEST(TimeRange, PlacesBoundsWithoutADayAfterTheLogsFirstTimeOrAfterTheStart) {
    // This is the anchor for bounds without a day. A bound whose span ends at or before it moves
    // to the next day: "12:02.." does, but "12:03.." does not, because that minute ends at 12:04.
    // The placed "to" is the end bound plus its span, as "..12:02" ending at 12:03 next day shows.
    const std::uint32_t first = 12 * kHour + 3 * kMinute + 40'118;  // 12:03:40.118
    const struct {
        const char* value;
        std::int64_t from;
        std::int64_t to;
    } cases[] = {
        {"12:05..12:04", 12 * kHour + 5 * kMinute, kDayMilliseconds + 12 * kHour + 5 * kMinute},
        {"12:03..", 12 * kHour + 3 * kMinute, INT64_MAX},
        {"12:02..", kDayMilliseconds + 12 * kHour + 2 * kMinute, INT64_MAX},
        {"..12:02", INT64_MIN, kDayMilliseconds + 12 * kHour + 3 * kMinute},
        {"2/00:01..00:02", kDayMilliseconds + kMinute, kDayMilliseconds + 3 * kMinute},
        {"1/12:00..1/12:00", 12 * kHour, 12 * kHour + kMinute},
    };
    for (const auto& c : cases) {
        const PlacedTimeRange placed = placeTimeRange(parseTimeRange(c.value, 0), first);
        EXPECT_EQ(placed.from, c.from) << c.value;
        EXPECT_EQ(placed.to, c.to) << c.value;
    }
    // An end on an earlier day than the start is an error.
    EXPECT_THROW(parseTimeRange("2/00:01..1/23:00", 0), InvalidQuery);
    EXPECT_THROW(parseTimeRange("1/12:01:01..1/12:00", 0), InvalidQuery);
    // The end "1/12:00" spans until 12:01, so a start of 12:00:30 still lies before it. A start of
    // 12:01:01 lies after it and throws.
    EXPECT_NO_THROW(parseTimeRange("1/12:00:30..1/12:00", 0));  // the minute holds its start
}

}  // namespace
}  // namespace veltrace
