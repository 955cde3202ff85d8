#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "log/index/go_to.h"

namespace veltrace {
namespace {

// The first of keys at or after time, as Go to finds it; the first message when the time comes
// before the log; none when it comes after.
std::optional<std::size_t> seek(const std::vector<std::string>& keys, const std::string& time) {
    TimeSeek seek(parseGoTo(time).bound);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (seek.atOrAfter(keys[i])) {
            return i;
        }
    }
    return seek.beforeTheLog() ? std::optional<std::size_t>(0) : std::nullopt;
}

TEST(TimeSeekTest, FollowsTheLogsOwnOrderAcrossMidnight) {
    const std::vector<std::string> pastMidnight = {"23:59:31.000", "23:59:59.900", "",
                                                   "00:00:01.000", "00:00:03.000", "00:00:03.500",
                                                   "00:00:40.000"};
    const std::vector<std::string> oneDay = {"10:00:00.000", "10:30:00.000", "11:00:00.000"};
    const std::vector<std::string> twoMidnights = {"23:00:00.000", "01:00:00.000", "23:30:00.000",
                                                   "00:30:00.000"};
    // A message a moment earlier than the one before it stays on its day.
    const std::vector<std::string> outOfOrder = {"10:00:00.000", "10:00:05.000", "10:00:04.000",
                                                 "10:00:06.000"};
    struct Case {
        const std::vector<std::string>& keys;
        std::string time;
        std::optional<std::size_t> found;
    };
    const Case cases[] = {
        {pastMidnight, "00:00:03", 4},
        {pastMidnight, "00:00:02", 4},
        {pastMidnight, "00", 3},
        {pastMidnight, "23:59:40", 1},
        {pastMidnight, "23:59", 0},
        {pastMidnight, "00:00:41", std::nullopt},
        {oneDay, "10:15", 1},
        {oneDay, "09", 0},  // before the log: its first message
        {oneDay, "11:00:00.001", std::nullopt},
        {twoMidnights, "23:15", 1},  // 23:15 of the first day comes first, then 01:00
        {twoMidnights, "00:15", 1},
        {twoMidnights, "01:30", 2},  // on the second day: 23:30 of that day
        {twoMidnights, "3/00:15", 3},
        {twoMidnights, "2/00:15", 1},
        {pastMidnight, "1/00:00:03", 0},  // before the log on its first day
        {outOfOrder, "10:00:06", 3},
        {outOfOrder, "10:00:04.5", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(seek(c.keys, c.time), c.found) << c.time;
    }
}

}  // namespace
}  // namespace veltrace
