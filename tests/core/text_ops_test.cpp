/*
 * Checks the one-based text helpers: position search, copy and delete with clamped ranges,
 * trimming, ASCII upper case and the file name after the last slash.
 */
#include "common/text_ops.h"

#include <gtest/gtest.h>

namespace veltrace {
namespace {

TEST(TextOps, PosIsOneBasedExactAndZeroForEmptyOperands) {
    EXPECT_EQ(textPos("  ", "ab  cd  "), 3u);
    EXPECT_EQ(textPos("a", "a"), 1u);
    EXPECT_EQ(textPos("A", "abc"), 0u);
    EXPECT_EQ(textPos("", "abc"), 0u);
    EXPECT_EQ(textPos("a", ""), 0u);
    EXPECT_EQ(textPos("abcd", "abc"), 0u);
}

TEST(TextOps, CopyClampsIndexAndCount) {
    struct Case {
        std::int64_t index, count;
        std::string_view expected;
    };
    // Copy clamps both values. An index below 1 starts at 1 (-5,1 gives a), and a count past the
    // end stops there (4,10 gives def). An index past the end, or a count of 0 or less, gives an
    // empty text.
    for (const Case& c : {Case{1, 3, "abc"}, Case{0, 2, "ab"}, Case{-5, 1, "a"}, Case{4, 10, "def"},
                          Case{6, 1, "f"}, Case{7, 1, ""}, Case{2, 0, ""}, Case{2, -1, ""}}) {
        EXPECT_EQ(textCopy("abcdef", c.index, c.count), c.expected) << c.index << "," << c.count;
    }
    EXPECT_EQ(textCopy("", 1, 5), "");
}

TEST(TextOps, DeleteLeavesTextUnchangedOutsideItsRange) {
    struct Case {
        std::int64_t index, count;
        std::string_view expected;
    };
    // Unlike copy, delete does not clamp its index: 0 and 7 leave the text as it is, while a count
    // past the end cuts to the end.
    for (const Case& c : {Case{1, 2, "cdef"}, Case{3, 100, "ab"}, Case{6, 1, "abcde"},
                          Case{0, 2, "abcdef"}, Case{7, 1, "abcdef"}, Case{2, 0, "abcdef"}}) {
        EXPECT_EQ(textDelete("abcdef", c.index, c.count), c.expected) << c.index << "," << c.count;
    }
    EXPECT_EQ(textDelete("", 1, 1), "");
}

TEST(TextOps, TrimRemovesSpacesAndControlCharactersOnly) {
    EXPECT_EQ(textTrim(" \t\r\n\x01 a b \x1f "), "a b");
    EXPECT_EQ(textTrim("\xa0x\xa0"), "\xa0x\xa0");  // 8-bit characters are text, not blanks
    EXPECT_EQ(textTrim("   "), "");
}

TEST(TextOps, UpperCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(upperCase("c:\\temp\xe4z"), "C:\\TEMP\xe4Z");
}

TEST(TextOps, FileNamePartIsTheTextAfterTheLastSlash) {
    EXPECT_EQ(fileNamePart("/logs/a b/trace.txt"), "trace.txt");
    EXPECT_EQ(fileNamePart("trace:1.txt"), "trace:1.txt");
    EXPECT_EQ(fileNamePart("dir/"), "");
}

}  // namespace
}  // namespace veltrace
