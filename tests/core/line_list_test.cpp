/*
 * Tests the line list helpers. splitLineViews ends a line at CR, LF or CR LF and stops the text at
 * the first NUL. joinLines ends each line with LF. saveLineList and loadLineList round-trip lines
 * that hold 8-bit bytes, and on failure they throw an Error that names the file.
 */
#include "common/line_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/error.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

using Lines = std::vector<std::string_view>;

TEST(LineList, SplitsAtCrLfAndCrLfAndEndsAtTheFirstNul) {
    struct Case {
        std::string_view text;
        Lines expected;
    };
    using namespace std::string_view_literals;
    // A final line end adds no empty line, but a second one does; LF CR and CR CR LF each leave an
    // empty line between.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\nb\0c\nd"sv, {"a", "b"}},
        {"a\n\0b"sv, {"a"}},
        {"\0abc"sv, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitLineViews(c.text), c.expected)
            << "text: " << ::testing::PrintToString(c.text);
    }
}

TEST(LineList, JoinEndsEveryLineWithLfAndSaveLoadRoundTrips) {
    const testing::ScratchDir dir;
    const LineList lines = {"first", "", "\xe4\xf6\xfc 8-bit"};
    EXPECT_EQ(joinLines(lines), "first\n\n\xe4\xf6\xfc 8-bit\n");
    EXPECT_EQ(joinLines({}), "");

    const std::string path = dir.path() + "/saved.txt";
    saveLineList(path, lines);
    EXPECT_EQ(loadLineList(path), lines);
}

TEST(LineList, LoadAndSaveFailuresNameTheFile) {
    const testing::ScratchDir dir;
    const std::string missing = dir.path() + "/missing.txt";
    // The catch checks the German message and then rethrows, so EXPECT_THROW still sees the Error
    // type.
    EXPECT_THROW(
        {
            try {
                loadLineList(missing);
            } catch (const Error& error) {
                EXPECT_EQ(error.what(), "Datei " + missing + " kann nicht geöffnet werden");
                throw;
            }
        },
        Error);
    // Opening a folder's path fails as well.
    EXPECT_THROW(loadLineList(dir.path()), Error);  // a folder is no file
    const std::string unwritable = dir.path() + "/no/such/folder.txt";
    try {
        saveLineList(unwritable, {"x"});
        FAIL() << "saving into a missing folder must fail";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), "Datei " + unwritable + " kann nicht erstellt werden");
    }
}

}  // namespace
}  // namespace veltrace
