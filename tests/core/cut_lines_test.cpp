/*
 * Tests CutLineSplitter, which takes a log's bytes in pieces of any size and records, for each
 * line, where its kept text starts, how long that text is, the line's full length and whether it
 * opens a layer. Its lines must match splitLineViews and isLayerHeaderLine run on the whole text.
 * A long line keeps only its first kShownLineLength characters, yet a layer mark found past the
 * cut still counts. The same cut shows up in readMsgContent through LogIndex, and lineCutNote
 * words the note shown for a cut line.
 */
#include "log/index/cut_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/line_list.h"
#include "log/index/log_index.h"
#include "log/index/message_panes.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

// A line's text lies in the splitter's kept buffer at keptAt and is keptSize bytes long; for a cut
// line this is shorter than length.
std::string keptText(CutLineSplitter& splitter, const CutLineSplitter::Line& line) {
    return std::string(splitter.kept().data() + line.keptAt, line.keptSize);
}

// Fed in pieces of any size, the splitter finds the lines of the plain split, and the layer
// header rule of the whole line, marks across piece edges included.
TEST(CutLines, AgreeWithTheLineSplitForAnyPieces) {
    // Line ends alone and paired, with the marks given both whole and in halves, so that CR LF
    // pairs and marks fall across piece edges.
    const std::string pieces[] = {"\r",  "\n", "\r\n", "(=",         " (RL)", "(", "=",
                                  " (R", "L)", "|",    "abcdefghij", "x",     " "};
    std::mt19937 random(100000);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) {
            text += pieces[random() % std::size(pieces)];
        }
        CutLineSplitter splitter;
        for (std::size_t at = 0; at < text.size();) {
            // Pieces of 1 to 7 bytes make the same random text split differently in each round.
            const std::size_t size = 1 + random() % 7;
            splitter.add(std::string_view(text).substr(at, size));
            at += size;
        }
        splitter.finish();
        const auto expected = splitLineViews(text);
        ASSERT_EQ(splitter.lines().size(), expected.size()) << text;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const auto& line = splitter.lines()[k];
            EXPECT_EQ(keptText(splitter, line), expected[k]) << text;
            EXPECT_EQ(line.length, expected[k].size()) << text;
            EXPECT_EQ(line.opensLayer, isLayerHeaderLine(expected[k])) << text;
        }
    }
}

TEST(CutLines, KeepTheFirstPartOfALongLineWithItsLengthAndTheWholeLinesLayerMark) {
    const std::string longLine =
        "LAPD      " + std::string(150000, 'x') + "(=late mark)" + std::string(50000, 'y');
    CutLineSplitter splitter;
    const std::string text = "short\r\n" + longLine + "\r\n";
    for (std::size_t at = 0; at < text.size(); at += 4096) {
        splitter.add(std::string_view(text).substr(at, 4096));
    }
    splitter.finish();
    ASSERT_EQ(splitter.lines().size(), 2u);
    const auto& cut = splitter.lines()[1];
    EXPECT_EQ(keptText(splitter, cut), longLine.substr(0, kShownLineLength));
    EXPECT_EQ(cut.length, longLine.size());
    EXPECT_TRUE(cut.opensLayer);
    // The kept buffer stays near the shown length, so the rest of the 200,000-character line is
    // scanned rather than stored.
    EXPECT_LT(splitter.kept().capacity(), 2 * kShownLineLength + 64);

    // Thousands are grouped with commas, so 999 has no separator.
    EXPECT_EQ(lineCutNote(52428800), "\u2026 [line cut: 52,428,800 characters]");
    EXPECT_EQ(lineCutNote(100001), "\u2026 [line cut: 100,001 characters]");
    EXPECT_EQ(lineCutNote(999), "\u2026 [line cut: 999 characters]");
}

// A message with a line of a few hundred thousand characters is read with that line cut; its
// length is known by the line's place, and the whole line decides its layer.
TEST(CutLines, AMessageWithAVeryLongLineIsReadCut) {
    testing::ScratchDir dir;
    const std::string longLine = "Q.931     " + std::string(300000, 'z') + " (RL) late";
    const std::string text =
        "head\r\n=BITM=\r\n\r\n 1:00  NT  1  A  x\r\nLAPD      first (=x)\r\n" + longLine +
        "\r\nmore\r\nhidden\r\n";
    const LogIndex log = LogIndex::load(dir.write("long.log", text));
    MessageContent content;
    const PaneTexts panes = readMsgContent(log, MessageNumber(0), content);
    // Counted from the third line below the marker, the content is the LAPD line, the cut line and
    // "more".
    ASSERT_EQ(content.lines().size(), 3u);
    EXPECT_EQ(content.lines()[1], std::string_view(longLine).substr(0, kShownLineLength));
    EXPECT_EQ(content.length(1), longLine.size());
    EXPECT_EQ(content.lengthOf(content.lines()[1]), longLine.size());
    EXPECT_EQ(content.lengthOf(content.lines()[2]), 4u);
    // The middle pane begins with the cut line, whose full length is found from its place rather
    // than from its kept text.
    ASSERT_EQ(panes.middle.size(), 2u);
    EXPECT_EQ(content.lengthOf(panes.middle[0]), longLine.size());
}

}  // namespace
}  // namespace veltrace
