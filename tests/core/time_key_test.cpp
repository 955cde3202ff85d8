#include "log/row/time_key.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "log/row/time_link.h"

namespace veltrace {
namespace {

TEST(TimeKey, RowKeyIsTheTrimmedTimeColumn) {
    EXPECT_EQ(rowTimeKey(summaryRowText(" 12:34:56.789  NT  1  0  0  P  x")), "12:34:56.789");
    EXPECT_EQ(rowTimeKey(std::string(kRowWidth, ' ')), "");
    EXPECT_EQ(rowTimeKey("0123456789abcdefgXYZ"), "0123456789abcdefg");  // 17 columns at most
}

TEST(TimeKey, ResultLineLinkKeys) {
    const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
        {"|12:34:56.789 ABC DEF", "12:34:56.789"},
        {"12:34:56.789 SETUP 0815", "12:34:56.789"},
        {"12:34:56.789 x", std::nullopt},        // 14 characters: too short
        {"0123456789abcdef", ""},                // no space: the empty key
        {"ABCD:1 and more text", std::nullopt},  // first ":" at position 5
        {"ABC:1 and more text", std::nullopt},   // first ":" at position 4
        {"AB:1 and more text..", "AB:1"},        // first ":" at position 3 still links
        {"   12:00:00.000 leading blanks", ""},  // cut after the first space, then trimmed
    };
    for (const auto& [line, key] : cases) {
        EXPECT_EQ(resultLineLinkKey(line), key) << line;
    }
}

TEST(TimeKey, MessageKeyIsFoundWithinTheFirstTwentyCharacters) {
    const std::vector<std::string_view> lines = {
        "calls: 10:00:00.000",                    // within 20 characters
        "0123456789 10:00:01.000 too far right",  // ends past column 20
        "10:00:01.000 SETUP",
    };
    EXPECT_EQ(firstLineCarryingKey(lines, "10:00:00.000"), 0u);
    EXPECT_EQ(firstLineCarryingKey(lines, "10:00:01.000"), 2u);
    EXPECT_EQ(firstLineCarryingKey(lines, ""), std::nullopt);
    EXPECT_EQ(firstLineCarryingKey(lines, "11:00"), std::nullopt);
}

// The table links many lines at once and must agree with the one-line rules everywhere,
// repeated times and blank time columns included.
TEST(TimeKey, LinkTableAgreesWithTheSingleLineRules) {
    const std::vector<std::string> keys = {"10:00:00.000", "10:00:01.000", "10:00:01.000", "",
                                           "10:00:02.5",   "10:00:03.000"};
    const std::vector<std::string_view> lines = {
        "short",
        "10:00:01.000 RELEASE cause 16",
        "|10:00:00.000 SETUP to 0815",
        "no-space-in-this-line",
        "xx 10:00:02.5 shifted right",
        "10:00:01.000 second line, same time",
        "ABCD:10:00:03.000 colon too late",
    };
    const TimeLinkTable table{std::vector<std::string>(keys)};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::optional<std::size_t> expected;
        if (const auto key = resultLineLinkKey(lines[i])) {
            for (std::size_t j = 0; j < keys.size() && !expected; ++j) {
                if (keys[j] == *key) {
                    expected = j;
                }
            }
        }
        EXPECT_EQ(table.messageForResultLine(lines[i]), expected) << lines[i];
    }
    const auto firstLines = table.firstLinesForMessages(lines);
    ASSERT_EQ(firstLines.size(), keys.size());
    for (std::size_t j = 0; j < keys.size(); ++j) {
        EXPECT_EQ(firstLines[j], firstLineCarryingKey(lines, keys[j])) << keys[j];
    }
    EXPECT_EQ(table.messageForResultLine(lines[3]), 3u);  // empty key: the blank time column
    EXPECT_EQ(firstLines[2], 1u);                         // repeated time: first line for both
    EXPECT_EQ(firstLines[5], 6u);
}

}  // namespace
}  // namespace veltrace
