#include "log/search/message_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/text_ops.h"
#include "line_by_line_search.h"
#include "log/search/message_hits.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

std::vector<std::size_t> asSizes(const std::vector<std::uint32_t>& rows) {
    return {rows.begin(), rows.end()};
}

// Feeds the file to a LoadSearch in blocks of the given sizes, telling it only of the markers
// whose second character lies before each block's end, as the load does: a marker line may
// start in the block before the one in which it is found.
std::vector<std::size_t> searchWhileLoading(const LogIndex& log, std::string_view file,
                                            const TextMatcher& matcher,
                                            const std::function<std::size_t()>& nextBlockSize) {
    std::vector<std::size_t> rows;
    LoadSearch search(matcher, [&](MessageNumber message) {
        rows.push_back(message.value);
        return true;
    });
    std::size_t known = 0;
    for (std::size_t offset = 0; offset < file.size();) {
        const std::size_t size = std::min(nextBlockSize(), file.size() - offset);
        while (known < log.messageCount() &&
               log.markerOffset(MessageNumber(known)).value + 1 < offset + size) {
            ++known;
        }
        search.block(log, known, file.data() + offset, size, offset);
        offset += size;
    }
    search.finish(log);
    return rows;
}

// Every test runs with each kind of vector instructions the quick look can use.
class MessageSearchTest : public ::testing::TestWithParam<ByteScan> {
protected:
    void SetUp() override {
        if (!byteScanAvailable(GetParam())) {
            GTEST_SKIP() << "the processor lacks these instructions";
        }
    }
    TextMatcher matcher(const SearchPattern& pattern) const {
        return TextMatcher(pattern, GetParam());
    }
    LogIndex load(std::string_view text) {
        text_ = text;
        return LogIndex::load(dir_.write("log.txt", text));
    }
    std::vector<std::size_t> rowsFor(const LogIndex& log, const SearchPattern& pattern) {
        const TextMatcher ready(pattern, GetParam());
        const auto filtered = asSizes(filterMessages(log, ready));
        const auto loading =
            searchWhileLoading(log, text_, ready, [] { return std::size_t{1} << 20; });
        EXPECT_EQ(filtered, loading) << pattern.text;
        return filtered;
    }

    testing::ScratchDir dir_;
    std::string text_;
};

// Message 0 has three layers and a line before its first header; message 1 has no header;
// message 2's marker is followed at once by message 3's, so its summary line is the line below
// message 3's marker.
constexpr std::string_view kLayeredLog =
    "K1205 export HEADERWORD\r\n"
    "=BITM=== Record 1 MARKERWORD\r\n"
    "          Frame 1 BELOWMARKER\r\n"
    " 12:00:00.000  TE  0  SUMMARYONE  ok\r\n"
    "stray line PREHEADER\r\n"
    "LAPD      Q.921 data link (=command) TOPWORD\r\n"
    "  Address | TOPFIELD\r\n"
    "Q.931     call control (=DSS1) MIDWORD\r\n"
    "  Cause   | MIDFIELD\r\n"
    "ROSE      supplementary (=invoke) BOTWORD\r\n"
    "  Op      | BOTFIELD\r\n"
    "closing line LASTHIDDEN\r\n"
    "=BITM=== Record 2\n"
    "          Frame 2\n"
    " 12:00:01.000  NT  0  SUMMARYTWO  ok\n"
    "no layers NOHEADER ends SPLIT\n"
    "ACROSS the line end\n"
    "closing line LASTHIDDEN\n"
    "=BITM=== Record 3\r"
    "=BITM=== Record 4 SHORTMARK\r"
    " 12:00:02.000  TE  0  SUMMARYTHREE  ok\r"
    " 12:00:03.000  TE  0  SUMMARYFOUR  ok\r"
    "content FOURCONTENT\r"
    "closing line FOURLAST\r";

TEST_P(MessageSearchTest, SearchedTextIsTheSummaryLineAndThePaneLines) {
    const LogIndex log = load(kLayeredLog);
    ASSERT_EQ(log.messageCount(), 4u);
    const std::pair<SearchPattern, std::vector<std::size_t>> cases[] = {
        {{"SUMMARYONE", true, false}, {0}},
        {{"SUMMARYTWO", true, false}, {1}},
        {{"TOPFIELD", true, false}, {0}},
        {{"MIDWORD", true, false}, {0}},
        {{"BOTFIELD", true, false}, {0}},
        {{"NOHEADER", true, false}, {1}},
        {{"SUMMARYTHREE", true, false}, {2}},
        {{"SUMMARYFOUR", true, false}, {3}},
        {{"FOURCONTENT", true, false}, {3}},
        {{"ok", true, false}, {0, 1, 2, 3}},
        // Lines that no pane shows: before the first marker, the marker line and the line
        // below it, a line before the first layer header, the last line before a marker.
        {{"HEADERWORD", true, false}, {}},
        {{"MARKERWORD", true, false}, {}},
        {{"BELOWMARKER", true, false}, {}},
        {{"SHORTMARK", true, false}, {}},
        {{"PREHEADER", true, false}, {}},
        {{"LASTHIDDEN", true, false}, {}},
        {{"FOURLAST", true, false}, {}},
        {{"BITM", true, false}, {}},
        // A match never spans a line end.
        {{"SPLIT\r\nACROSS", true, false}, {}},
        {{"SPLIT\\s*ACROSS", true, true}, {}},
        {{"SPLIT$", true, true}, {1}},
        {{"^ACROSS", true, true}, {1}},
        // An expression sees its line alone, whatever it looks around or lets cross a line
        // end.
        {{"ok(?!\\s)", true, true}, {0, 1, 2, 3}},
        {{"ok$|ok(?![\\s\\S])", true, true}, {0, 1, 2, 3}},
        {{"(?-m)^ 12:00:01", true, true}, {1}},
        {{"NOHEADER(?=.*SPLIT$)", true, true}, {1}},
        {{"(?s)SPLIT.ACROSS", true, true}, {}},
        {{"SPLIT[^x]+ACROSS", true, true}, {}},
        {{"(?<=SPLIT\\s)ACROSS", true, true}, {}},
        {{"(?-m)SPLIT$(?!\\n)", true, true}, {1}},
        {{"topword", false, false}, {0}},
        {{"topword", true, false}, {}},
        {{"summary(one|four)", false, true}, {0, 3}},
        {{"", true, false}, {}},
    };
    for (const auto& [pattern, rows] : cases) {
        EXPECT_EQ(rowsFor(log, pattern), rows) << pattern.text;
    }
}

TEST_P(MessageSearchTest, CaseFoldingCoversTheLatin1Letters) {
    for (unsigned c = 0; c < 256; ++c) {
        const bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
        EXPECT_EQ(foldLatin1(static_cast<unsigned char>(c)), capital ? c + 0x20 : c) << c;
    }
    const struct {
        std::string pattern;
        std::string line;
        bool plain;  // whether it matches without "Match case"
    } cases[] = {
        {"\xC4rger \xC0 la carte", "\xE4RGER \xE0 LA CARTE", true},  // Ärger À / äRGER à
        {"\xDE\xC9", "\xFE\xE9", true},                              // Þ É / þ é
        {"a\xD7"
         "b",
         "A\xF7"
         "B",
         false},                  // × is not ÷
        {"\xDF", "SS", false},    // ß has no capital here
        {"\xFF", "\xDF", false},  // nor ÿ
    };
    for (const auto& c : cases) {
        for (const bool regex : {false, true}) {
            const TextMatcher ignoringCase = matcher(SearchPattern{c.pattern, false, regex});
            EXPECT_EQ(ignoringCase.findInLine(c.line).has_value(), c.plain) << c.pattern << regex;
            const TextMatcher matchingCase = matcher(SearchPattern{c.pattern, true, regex});
            EXPECT_FALSE(matchingCase.findInLine(c.line).has_value()) << c.pattern << regex;
        }
    }
}

TEST_P(MessageSearchTest, ExpressionsMatchWithinOneLineAndReportTheirFaults) {
    const TextMatcher cause = matcher(SearchPattern{"CAUSE.*#(16|31)", true, true});
    const auto match = cause.findInLine("x CAUSE value #31 y");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->start, 2u);
    EXPECT_EQ(match->length, 15u);
    EXPECT_FALSE(cause.findInLine("CAUSE value #17"));

    // A line is the whole subject: look-arounds, anchors and classes see nothing beyond it,
    // however long it is.
    const std::string longLine = std::string(20000, 'a') + "ok";
    const std::tuple<std::string, std::string, std::optional<std::size_t>> edges[] = {
        {"ok(?!\\s)", "so ok", 3},
        {"(?<=\\s)ok", "ok", std::nullopt},
        {"(?-m)^ok$", "ok", 0},
        {"(?s)k.", "ok", std::nullopt},
        {"k[^x]", "ok", std::nullopt},
        {"ok\\z", longLine, 20000},
        {"(?<=a)ok(?!.)", longLine, 20000},
        {"^a{20000}", longLine, 0},
    };
    for (const auto& [pattern, line, start] : edges) {
        const auto found = matcher(SearchPattern{pattern, true, true}).findInLine(line);
        EXPECT_EQ(found ? std::optional(found->start) : std::nullopt, start) << pattern;
    }

    const std::pair<std::string, std::string> invalid[] = {
        {"a(b", "Invalid regular expression: missing closing parenthesis at offset 3"},
        {"[z-a]", "Invalid regular expression: range out of order in character class at offset 3"},
        {"*x",
         "Invalid regular expression: quantifier does not follow a repeatable item at offset 0"},
    };
    for (const auto& [pattern, text] : invalid) {
        try {
            const TextMatcher invalidOne = matcher(SearchPattern{pattern, true, true});
            ADD_FAILURE() << pattern << " compiled";
        } catch (const InvalidPattern& error) {
            EXPECT_EQ(std::string(error.what()), text);
        }
    }
}

TEST_P(MessageSearchTest, FindGoesEitherWayAndWrapsOnce) {
    std::string text = "header\r\n";
    // Messages 1, 4 and 6 of eight carry the word.
    for (int i = 0; i < 8; ++i) {
        text += "=BITM=== Record\r\nframe\r\n summary " + std::to_string(i) + "  ok\r\n";
        text += i == 1 || i == 4 || i == 6 ? "content WORD\r\n" : "content\r\n";
        text += "closing\r\n";
    }
    const LogIndex log = load(text);
    const TextMatcher word = matcher(SearchPattern{"WORD", true, false});
    const std::tuple<std::size_t, bool, std::size_t, bool> cases[] = {
        {0, true, 1, false},  {1, true, 4, false}, {4, true, 6, false},
        {6, true, 1, true},   {7, true, 1, true},  {7, false, 6, false},
        {6, false, 4, false}, {1, false, 6, true}, {0, false, 6, true},
    };
    for (const auto& [start, down, message, wrapped] : cases) {
        for (const std::uint64_t blockBytes :
             {std::uint64_t{1}, std::uint64_t{60}, kSearchBlockBytes}) {
            const auto found = findMessage(log, word, MessageNumber(start), down, {}, blockBytes);
            ASSERT_TRUE(found) << start << down;
            EXPECT_EQ(found->message, MessageNumber(message)) << start << down << blockBytes;
            EXPECT_EQ(found->wrapped, wrapped) << start << down << blockBytes;
        }
    }
    const TextMatcher once = matcher(SearchPattern{"summary 4 ", true, false});
    EXPECT_EQ(findMessage(log, once, MessageNumber(4), true)->message, MessageNumber(4))
        << "the start itself comes last";
    EXPECT_TRUE(findMessage(log, once, MessageNumber(4), true)->wrapped);
    EXPECT_FALSE(
        findMessage(log, matcher(SearchPattern{"none", true, false}), MessageNumber(3), false));

    int calls = 0;
    const TextMatcher absent = matcher(SearchPattern{"absent", true, false});
    EXPECT_THROW(findMessage(
                     log, absent, MessageNumber(0), true,
                     [&](std::uint64_t, std::uint64_t) { return ++calls < 2; }, 40),
                 SearchCancelled);
    EXPECT_EQ(calls, 2);
}

// Random logs of short lines: markers close together and far apart, layer headers, the three
// kinds of line end and now and then a NUL that ends the text. The block search, fed in blocks
// of random sizes, must find exactly what a line-by-line search of the shown text finds.
TEST_P(MessageSearchTest, BlockSearchAgreesWithALineByLineSearchOverRandomLogs) {
    const std::string_view lines[] = {
        "=BITM=== Record",
        "=BITM===",
        "x",
        "",
        "ab cd",
        "xAbx \xE4"
        "b",
        "LAPD      ab (=1)",
        "Q.931     cd (=2)",
        "ROSE      x (RL)",
        "          | ab (=not)",
        "b",
        "a",
        "cd ab",
        "\xC4"
        "B end",
        // Marker lines that hold what the patterns look for, which must never count.
        "=BITM=== ab cd ok",
        " BITM x (=1) ab",
        "DISCX ac",
        "xDISCONNECT a.c",
        "abbc DISCAB",
    };
    const std::string_view ends[] = {"\r\n", "\n", "\r", "\r\n"};
    const SearchPattern patterns[] = {
        {"ab", true, false},
        {"AB", false, false},
        {"b c", true, false},
        {"\xC4"
         "b",
         false, false},
        {"a.?b", true, true},
        {"^ab", true, true},
        {"b$", false, true},
        {"(?<!x)ab", true, true},
        {"^$", true, true},
        {"d\\s+a", true, true},
        {"x (rl", false, false},
        {"b (=", true, false},
        // Look-arounds, anchors, inline options and classes that would cross a line end.
        {"ab(?!\\s)", true, true},
        {"(?<=\\s)cd", true, true},
        {"(?<![\\s\\S])cd", true, true},
        {"(?-m)^ab", true, true},
        {"(?-m)b$", true, true},
        {"(?s)b.c", true, true},
        {"b[^x]c", true, true},
        {"\\Aab|d\\Z", true, true},
        {"a(?=.?$)", false, true},
        {"(?=\\S*b)", true, true},
        {"=\\d\\W*$", true, true},
        // Expressions with a run of plain characters every match holds, and forms whose
        // last character is optional or repeated, or whose case or meaning is changed.
        {"DISC[A-Z]+ECT", true, true},
        {"disc[a-z]+", false, true},
        {"DISCX?", true, true},
        {"ab*c", true, true},
        {"a\\.c", true, true},
        {"(?i)disc", true, true},
        {"DISCX|a\\.?c", true, true},
        {"(?<=x)DISC\\w", true, true},
        {"b \\(=\\d\\)", true, true},
        {"\xC4"
         "b\\b",
         false, true},
    };
    std::mt19937 random(1205);
    std::vector<std::size_t> matchedPerPattern(std::size(patterns));
    for (int round = 0; round < 60; ++round) {
        std::string text;
        const int lineCount = static_cast<int>(random() % 120);
        for (int i = 0; i < lineCount; ++i) {
            text += lines[random() % std::size(lines)];
            text += ends[random() % std::size(ends)];
        }
        if (random() % 8 == 0) {
            text += std::string("=BITM=\0ab\r\n", 11);
        }
        const LogIndex log = load(text);
        for (std::size_t p = 0; p < std::size(patterns); ++p) {
            const SearchPattern& pattern = patterns[p];
            const TextMatcher ready = matcher(pattern);
            const auto expected = testing::lineByLineMatches(log, ready);
            matchedPerPattern[p] += expected.size();
            const auto loading =
                searchWhileLoading(log, text, ready, [&] { return 1 + random() % 70; });
            EXPECT_EQ(loading, expected) << "round " << round << " pattern " << pattern.text;
            const auto filtered = filterMessages(log, ready, {}, 1 + random() % 200);
            EXPECT_EQ(asSizes(filtered), expected) << "round " << round << " " << pattern.text;
        }
    }
    for (std::size_t p = 0; p < std::size(patterns); ++p) {
        EXPECT_GT(matchedPerPattern[p], 10u)
            << "the logs give " << patterns[p].text << " its cases";
    }
}

// Each Latin-1 capital against its small letter, both ways, where the quick look compares one
// byte at a time (a short line) and where it compares many at once (a long one).
TEST_P(MessageSearchTest, EveryLatin1CapitalFindsItsSmallLetterAndBack) {
    const std::string padding(40, '.');
    for (unsigned capital = 0xC0; capital <= 0xDE; ++capital) {
        if (capital == 0xD7) {
            continue;  // the multiplication sign
        }
        const std::string big(1, static_cast<char>(capital));
        const std::string small(1, static_cast<char>(capital + 0x20));
        for (const auto& [pattern, letter] : {std::pair(big, small), std::pair(small, big)}) {
            const TextMatcher folding = matcher(SearchPattern{pattern, false, false});
            const TextMatcher exact = matcher(SearchPattern{pattern, true, false});
            for (const std::string& line : {"x" + letter, padding + letter + padding}) {
                EXPECT_TRUE(folding.findInLine(line)) << capital << " in " << line.size();
                EXPECT_FALSE(exact.findInLine(line)) << capital << " in " << line.size();
                const char* end = line.data() + line.size();
                EXPECT_NE(folding.nextCandidate(line.data(), end), end) << capital;
            }
        }
    }
}

// A line of any length up to a few vector widths, with the pattern at every place and, before
// it, a near miss that has the pattern's first and last bytes: the first match is found where it
// is, also in the last places of a line, which the quick look takes in one window of its own.
TEST_P(MessageSearchTest, FindsTheFirstMatchAtEveryPlaceOfLinesOfEveryLength) {
    for (const auto& [pattern, matchCase] : {std::pair<std::string, bool>("q", true),
                                             {"q7", true},
                                             {"Qz7", false},
                                             {"q12345678z", false}}) {
        const TextMatcher ready = matcher(SearchPattern{pattern, matchCase, false});
        std::string nearMiss = pattern;
        nearMiss[nearMiss.size() / 2] = '.';
        const std::string written = matchCase ? pattern : upperCase(pattern);
        for (std::size_t length = pattern.size(); length <= 100; ++length) {
            for (std::size_t at = 0; at + pattern.size() <= length; ++at) {
                std::string line(length, '-');
                line.replace(at, written.size(), written);
                if (nearMiss.size() > 2 && at >= nearMiss.size()) {
                    line.replace(at - nearMiss.size(), nearMiss.size(), nearMiss);
                }
                const auto found = ready.findInLine(line);
                ASSERT_TRUE(found) << pattern << " at " << at << " of " << length;
                EXPECT_EQ(found->start, at) << pattern << " of " << length;
                line.replace(at, written.size(), nearMiss);
                EXPECT_FALSE(ready.findInLine(line)) << pattern << " at " << at << " of " << length;
            }
        }
    }
}

// Counts the questions of a search and stops it at the given one.
class CountingPace : public SearchPace {
public:
    explicit CountingPace(int stopAt) : stopAt_(stopAt) {}
    bool goOn() override { return ++asked < stopAt_; }
    int asked = 0;

private:
    int stopAt_;
};

// A line on which an expression needs too much work is named, never taken as no match; a
// very long line that takes long is stopped from within.
TEST_P(MessageSearchTest, ExpressionsAreBoundedOnEveryLine) {
    const std::string hostile = std::string(40, 'a') + "b";
    const TextMatcher nested = matcher(SearchPattern{"(a+)+$", true, true});
    EXPECT_THROW(nested.findInLine(hostile), MatchLimitExceeded);
    EXPECT_TRUE(nested.findInLine("xaaa"));

    const LogIndex log = load("header\n=BITM= 1\nframe\n 12:00 summary\n" + hostile +
                              "\nclosing\n=BITM= 2\nframe\n 12:01 summary aaa\nclosing\n");
    try {
        filterMessages(log, nested);
        ADD_FAILURE() << "the hostile line passed";
    } catch (const MatchLimitExceeded& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the expression is too costly on line 5 of the log (message 1): match limit "
                  "exceeded");
    }

    // On a line of 1 MiB of x: an expression whose matches need a byte the line lacks is not
    // run on it; one that may match at any start runs out of the work the line may cost,
    // without a pace to stop it.
    const std::string xs(1 << 20, 'x');
    EXPECT_FALSE(matcher(SearchPattern{"x+y", true, true}).findInLine(xs));
    EXPECT_THROW(matcher(SearchPattern{"x+[yz]", true, true}).findInLine(xs), MatchLimitExceeded);
    EXPECT_TRUE(matcher(SearchPattern{"x+[yz]", true, true}).findInLine(xs + "z"));

    // Quadratic on a line of 200,000 characters, far below every limit.
    const std::string longLine(200000, 'a');
    CountingPace pace(3);
    EXPECT_THROW(matcher(SearchPattern{"(?=a*c)", true, true}).findInLine(longLine, 0, &pace),
                 SearchCancelled);
    EXPECT_EQ(pace.asked, 3);
}

// A block of slow lines reports its progress, and is cancelled, while it is searched.
TEST_P(MessageSearchTest, CancelIsSeenWithinABlock) {
    std::string text = "header\n";
    const std::string slow = std::string(2000, 'a') + "\n";
    for (int i = 0; i < 30; ++i) {
        text += "=BITM= " + std::to_string(i) + "\nframe\n 12:00 summary\n";
        for (int k = 0; k < 20; ++k) {
            text += slow;
        }
        text += "closing\n";
    }
    const LogIndex log = load(text);
    int calls = 0;
    EXPECT_THROW(filterMessages(
                     log, matcher(SearchPattern{"(?=a*c)", true, true}),
                     [&](std::uint64_t, std::uint64_t) { return ++calls < 2; }, 64 << 20),
                 SearchCancelled);
    EXPECT_EQ(calls, 2) << "one report after the block was read, one while it was searched";
}

// A match beyond the part of a long line that the pane shows is found where it is.
TEST_P(MessageSearchTest, HitsBeyondTheShownPartOfALine) {
    const std::string longLine = std::string(150000, 'A') + "NEEDLE";
    const LogIndex log =
        load("header\n=BITM= 1\nframe\n 12:00 summary\nLAPD (=1) head\n" + longLine +
             "\nclosing\n=BITM= 2\nframe\n 12:01 summary\nshort " + "NEEDLE here\nclosing\n");
    for (const bool regex : {false, true}) {
        const TextMatcher needle =
            matcher(SearchPattern{regex ? "NEEDLE$" : "NEEDLE", true, regex});
        EXPECT_EQ(hitsInMessage(log, needle, MessageNumber(0)),
                  std::vector<MessageHit>({{HitPlace::TopPane, 1, 150000, 6, true}}));
        EXPECT_EQ(hitsInMessage(log, needle, MessageNumber(1)).size(), regex ? 0u : 1u);
        const std::vector<std::size_t> matching =
            regex ? std::vector<std::size_t>{0} : std::vector<std::size_t>{0, 1};
        EXPECT_EQ(asSizes(filterMessages(log, needle)), matching);
    }
    // The shown part ends in A, the line does not.
    EXPECT_TRUE(
        hitsInMessage(log, matcher(SearchPattern{"A$", true, true}), MessageNumber(0)).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryByteScan, MessageSearchTest,
                         ::testing::Values(ByteScan::Avx2, ByteScan::Sse2, ByteScan::Scalar),
                         [](const ::testing::TestParamInfo<ByteScan>& info) {
                             switch (info.param) {
                                 case ByteScan::Avx2:
                                     return "Avx2";
                                 case ByteScan::Sse2:
                                     return "Sse2";
                                 case ByteScan::Scalar:
                                     return "Scalar";
                                 case ByteScan::Best:
                                     break;
                             }
                             return "Best";
                         });

}  // namespace
}  // namespace veltrace
