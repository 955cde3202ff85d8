#include "common/sparse_line_index.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "common/line_list.h"
#include "common/read_only_mapping.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

std::vector<std::string_view> allLines(const SparseLineIndex& index) {
    std::vector<std::string_view> lines;
    for (std::size_t row = 0; row < index.lineCount(); ++row) {
        lines.push_back(index.line(row));
    }
    return lines;
}

std::vector<std::string_view> walkedLines(const SparseLineIndex& index) {
    std::vector<std::string_view> lines;
    for (SparseLineIndex::Cursor cursor(index); !cursor.atEnd(); cursor.next()) {
        lines.push_back(cursor.line());
    }
    return lines;
}

// The index must split exactly as the line list does, at every line, whether reached
// directly or one after the other, also across the 64-line steps it remembers.
TEST(SparseLineIndex, SplitsAsTheLineList) {
    using namespace std::string_view_literals;
    std::string many;
    for (int i = 0; i < 300; ++i) {
        many += std::string(static_cast<std::size_t>(i % 7), 'x') + std::to_string(i);
        many += (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    const std::string manyWithTail = many + "tail";
    const std::string_view texts[] = {
        ""sv,       "a"sv,        "a\r\n"sv,      "a\n\n"sv, "\r\n"sv,  "a\rb\nc\r\nd"sv,
        "a\n\rb"sv, "a\r\r\nb"sv, "a\nb\0c\nd"sv, "\0a"sv,   "a\n\0"sv, "a\r"sv,
        many,       manyWithTail};
    for (const std::string_view literal : texts) {
        SCOPED_TRACE(std::string(literal.substr(0, 40)));
        // A buffer of exactly the text's size, with no terminating NUL behind it, so that the
        // sanitizer sees a read past the end of a text without a final line end.
        const std::vector<char> exact(literal.begin(), literal.end());
        const std::string_view text(exact.data(), exact.size());
        const SparseLineIndex index(text, {});
        const auto expected = splitLineViews(text);
        EXPECT_EQ(allLines(index), expected);
        EXPECT_EQ(walkedLines(index), expected);
        std::size_t longest = 0;
        for (const auto line : expected) {
            longest = std::max(longest, line.size());
        }
        EXPECT_EQ(index.longestLine(), longest);
    }
}

TEST(SparseLineIndex, ReportsItsProgressOverALargeText) {
    const std::string text(40u << 20, 'x');  // one long line: the report comes at its end only
    std::string lines;
    for (int i = 0; i < (1 << 21); ++i) {
        lines += "0123456789abcdef\n";
    }
    std::vector<std::size_t> reported;
    const SparseLineIndex index(lines,
                                [&](std::size_t bytesRead) { reported.push_back(bytesRead); });
    EXPECT_EQ(index.lineCount(), std::size_t{1} << 21);
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_LE(reported.back(), lines.size());
    EXPECT_EQ(SparseLineIndex(text, {}).lineCount(), 1u);
}

TEST(ReadOnlyMapping, MapsAFileAndRefusesWhatItCannotMap) {
    testing::ScratchDir dir;
    const std::string path = dir.write("out.txt", "one\ntwo\n");
    const ReadOnlyMapping mapping(path);
    EXPECT_EQ(mapping.text(), "one\ntwo\n");
    mapping.releaseBefore(mapping.text().size());
    EXPECT_EQ(mapping.text(), "one\ntwo\n");  // released pages come back from the file
    EXPECT_EQ(ReadOnlyMapping(dir.write("empty.txt", "")).text(), "");

    for (const std::string& unreadable : {dir.path() + "/missing.txt", dir.path()}) {
        try {
            const ReadOnlyMapping none(unreadable);
            ADD_FAILURE() << unreadable;
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Datei " + unreadable + " kann nicht geöffnet werden");
        }
    }
}

// Another program shortening a mapped file: reading the pages it lost gives zeros, never SIGBUS.
TEST(ReadOnlyMapping, AFileCutShortWhileMappedIsToldAndNeverKillsTheProgram) {
    testing::ScratchDir dir;
    const std::string text(3 * 65536, 'x');
    const std::string path = dir.write("out.txt", text);
    const ReadOnlyMapping mapping(path);
    const ReadOnlyMapping untouched(dir.write("other.txt", text));
    ASSERT_EQ(mapping.text(), text);
    EXPECT_FALSE(mapping.cutShort());

    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    EXPECT_TRUE(mapping.cutShort());
    EXPECT_FALSE(mapping.pageLost());
    EXPECT_EQ(mapping.text().substr(0, 100), text.substr(0, 100));
    EXPECT_EQ(mapping.text().back(), '\0');
    EXPECT_EQ(mapping.text()[100], '\0');
    EXPECT_TRUE(mapping.pageLost());
    EXPECT_FALSE(untouched.pageLost());
    EXPECT_FALSE(untouched.cutShort());

    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    mapping.releaseBefore(mapping.text().size());
    EXPECT_EQ(mapping.text().front(), '\0');
}

// The guard takes only the bus errors of its own mappings: any other still ends the program.
TEST(ReadOnlyMappingDeathTest, ABusErrorElsewhereStillEndsTheProgram) {
    testing::ScratchDir dir;
    const std::string text(2 * 65536, 'x');
    const ReadOnlyMapping guarded(dir.write("guarded.txt", text));
    const std::string path = dir.write("other.txt", text);
    EXPECT_DEATH(
        {
            const int fd = ::open(path.c_str(), O_RDONLY);
            const auto* bytes = static_cast<const volatile char*>(
                ::mmap(nullptr, text.size(), PROT_READ, MAP_SHARED, fd, 0));
            static_cast<void>(::truncate(path.c_str(), 0));
            static_cast<void>(bytes[text.size() - 1]);
        },
        "");
}

}  // namespace
}  // namespace veltrace
