/*
 * Tests the flow chart pieces in turn. They cover how a summary row becomes a flow message with
 * time, sender, TEI, label and layer 3 flag, and how a LaneSet orders lanes and routes each
 * message to a sender and receivers. They also cover how row sources map messages to rows, and how
 * a stretch of an indexed log is written as text or SVG. Logs are built as text in a scratch
 * directory and loaded through LogIndex. A recording painter checks the drawing's geometry without
 * any output format.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "flow/flow_document.h"
#include "flow/flow_drawing.h"
#include "flow/svg_flow_painter.h"
#include "log/row/summary_row.h"
#include "tests/core/scratch_dir.h"

namespace veltrace {
namespace {

// The message goes through the same two steps as a loaded log: first the summary row, then the
// flow message built from it.
FlowMessage parsed(const std::string& summaryLine) {
    SummaryRow row;
    buildSummaryRow(summaryLine, row);
    FlowMessage message;
    parseFlowMessage(row, message);
    return message;
}

// A log of the tester's shape, one message per summary line.
std::string logOf(const std::vector<std::string>& summaries) {
    // Each summary gets a record marker, a frame line, one LAPD content line and a blank line,
    // giving one message per summary.
    std::string text = "K1205 test log\n";
    for (const std::string& summary : summaries) {
        text += "=BITM=== Record\n          Frame\n" + summary + "\nLAPD      content\n\n";
    }
    return text;
}

// What write writes to a file.
std::string written(const std::function<void(std::FILE*)>& write) {
    char* text = nullptr;
    std::size_t size = 0;
    // open_memstream grows a malloc'd buffer. Text and size are only final after fclose, so the
    // string is built after closing and the buffer freed after copying.
    std::FILE* out = open_memstream(&text, &size);
    write(out);
    std::fclose(out);
    std::string bytes(text, size);
    std::free(text);
    return bytes;
}

std::vector<std::string> laneNames(const LaneSet& lanes) {
    std::vector<std::string> names;
    for (const FlowLane& lane : lanes.lanes()) {
        names.push_back(lane.name);
    }
    return names;
}

// The label joins the protocol columns with single spaces and leaves out the trailing status
// column, and in the FACILITY row also "N(S)". Layer 3 is true for Q.931 and TEI rows. An empty
// line leaves every field empty.
TEST(FlowMessageTest, FieldsAndLabelComeFromTheRowsColumns) {
    struct Case {
        std::string line;
        std::string time, from, tei, label;
        bool layer3;
    };
    const Case cases[] = {
        {" 12:03:44.125  TE  64  0  42  LAPD  I  Q.931  SETUP  ok", "12:03:44.125", "TE", "64",
         "LAPD I Q.931 SETUP", true},
        // A message name longer than its columns runs on and stays whole.
        {" 12:03:44.139  NT  64  0  11  LAPD  I  Q.931  CALL PROCEEDING  ok", "12:03:44.139", "NT",
         "64", "LAPD I Q.931 CALL PROCEEDING", true},
        {" 12:03:44.139  NT  64  0  4  LAPD  RR  ok", "12:03:44.139", "NT", "64", "LAPD RR", false},
        {" 12:03:40.162  TE  127  63  8  LAPD  UI  TEI  ID REQUEST  ok", "12:03:40.162", "TE",
         "127", "LAPD UI TEI ID REQUEST", true},
        // No TEI: the layer 1 event keeps its words in the label.
        {" 12:03:40.118  NT  L1  INFO 4  -", "12:03:40.118", "NT", "", "L1 INFO 4", false},
        {" 12:05:40.210  NT  64  0  25  LAPD  I  Q.931  FACILITY  ROSE  Invoke  AOC  AOC-D  N(S) "
         "err",
         "12:05:40.210", "NT", "64", "LAPD I Q.931 FACILITY ROSE Invoke AOC AOC-D", true},
        {"", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FlowMessage message = parsed(c.line);
        EXPECT_EQ(message.time, c.time);
        EXPECT_EQ(message.from, c.from);
        EXPECT_EQ(message.tei, c.tei);
        EXPECT_EQ(message.label, c.label);
        EXPECT_EQ(message.layer3, c.layer3);
    }
}

TEST(LaneSetTest, PartiesInOrderOfFirstAppearanceAndTwoPartiesDrawArrows) {
    LaneSet lanes;
    const FlowMessage fromNt = parsed(" 1  NT  64  0  1  LAPD  UA  x");
    const FlowMessage fromTe = parsed(" 2  TE  65  0  1  LAPD  SABME  x");
    // Lanes follow first appearance, so NT learned first takes lane 0.
    lanes.learn(fromNt);
    // One party alone: its message is a box in its lane.
    EXPECT_EQ(lanes.place(fromNt).sender, 0);
    // With only one party there is no one to receive, so the message has no receivers.
    EXPECT_TRUE(lanes.place(fromNt).receivers.empty());
    lanes.learn(fromTe);
    lanes.learn(fromNt);
    EXPECT_EQ(laneNames(lanes), (std::vector<std::string>{"NT", "TE"}));
    // With exactly two parties, each message goes from its sender's lane to the other lane.
    EXPECT_EQ(lanes.place(fromTe).sender, 1);
    EXPECT_EQ(lanes.place(fromTe).receivers, std::vector<int>{0});
    EXPECT_EQ(lanes.place(fromNt).receivers, std::vector<int>{1});

    // A third party: every message becomes a box in its sender's lane.
    lanes.learn(parsed(" 3  PBX  64  0  1  LAPD  UA  x"));
    EXPECT_EQ(lanes.partyCount(), 3u);
    EXPECT_EQ(lanes.place(fromTe).sender, 1);
    EXPECT_TRUE(lanes.place(fromTe).receivers.empty());

    // A row that names no sender adds no lane and is drawn as a note.
    const FlowMessage anonymous = parsed("");
    // learn reports false when the row names no sender, and place then gives sender -1.
    EXPECT_FALSE(lanes.learn(anonymous));
    EXPECT_EQ(lanes.place(anonymous).sender, -1);
}

TEST(LaneSetTest, LanesPerTeiStandTogetherAndGroupMessagesGoToEveryLaneOfTheOtherSide) {
    // The argument true gives one lane per party and TEI. Non-group TEIs are placed outward from
    // the middle in order of first appearance, mirrored on both sides, and the group TEI 127 is
    // placed outermost.
    LaneSet lanes(true);
    const std::vector<FlowMessage> messages = {
        parsed(" 1  TE  127  63  8  LAPD  UI  TEI  ID REQUEST  x"),
        parsed(" 2  NT  127  63  8  LAPD  UI  TEI  ID ASSIGN  x"),
        parsed(" 3  TE  64  0  3  LAPD  SABME  x"),
        parsed(" 4  NT  64  0  3  LAPD  UA  x"),
        parsed(" 5  TE  65  0  3  LAPD  I  Q.931  SETUP  x"),
        parsed(" 6  NT  127  0  51  LAPD  UI  Q.931  SETUP  x"),
    };
    for (const FlowMessage& message : messages) {
        lanes.learn(message);
    }
    // Each TEI's two lanes face each other across the middle, the group TEI's outermost.
    EXPECT_EQ(laneNames(lanes),
              (std::vector<std::string>{"TE 127", "TE 65", "TE 64", "NT 64", "NT 65", "NT 127"}));
    EXPECT_EQ(lanes.place(messages[2]).sender, 2);
    EXPECT_EQ(lanes.place(messages[2]).receivers, std::vector<int>{3});
    EXPECT_EQ(lanes.place(messages[4]).receivers, std::vector<int>{4});
    // A group-TEI message from NT 127 goes to every TE lane (0, 1 and 2), and the TEI request from
    // TE 127 goes to every NT lane.
    EXPECT_EQ(lanes.place(messages[5]).sender, 5);
    EXPECT_EQ(lanes.place(messages[5]).receivers, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(lanes.place(messages[0]).receivers, (std::vector<int>{3, 4, 5}));
}

TEST(LaneSetTest, AnEarlierTeiGetsItsCounterpartWhenTheSecondPartyAppears) {
    LaneSet lanes(true);
    const FlowMessage first = parsed(" 1  TE  64  0  3  LAPD  SABME  x");
    lanes.learn(first);
    // When NT appears, TE 64, learned while TE was alone, gains an NT 64 lane, and NT 65 gains TE
    // 65. The order becomes TE 65, TE 64, NT 64, NT 65.
    lanes.learn(parsed(" 2  NT  65  0  3  LAPD  UA  x"));
    EXPECT_EQ(laneNames(lanes), (std::vector<std::string>{"TE 65", "TE 64", "NT 64", "NT 65"}));
    EXPECT_EQ(lanes.place(first).receivers, std::vector<int>{2});
}

TEST(FlowRowSourceTest, NearestRowOfAMessage) {
    const MessageSubsetSource rows({2, 5, 9});
    // The rows hold messages 2, 5 and 9, and a message maps to the row of the nearest one. A tie
    // goes to the earlier row: 7 lies two from both 5 and 9 and gives row 1. Beyond either end,
    // the message clamps to the first or last row.
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {2, 0}, {3, 0}, {4, 1},
                                                         {5, 1}, {7, 1}, {8, 2}, {100, 2}};
    for (const auto& [message, row] : cases) {
        EXPECT_EQ(rows.rowOfMessage(message), row) << "message " << message;
    }
    // An empty subset, or a source without a log, has no row to give.
    EXPECT_EQ(MessageSubsetSource().rowOfMessage(3), std::nullopt);
    EXPECT_EQ(AllMessagesSource().rowOfMessage(3), std::nullopt);
}

class FlowLogTest : public ::testing::Test {
protected:
    LogIndex load(const std::vector<std::string>& summaries) {
        return LogIndex::load(dir_.write("flow.log", logOf(summaries)));
    }
    testing::ScratchDir dir_;
};

TEST_F(FlowLogTest, Layer3MessagesOfAllMessagesAndOfAFilteredSet) {
    const LogIndex log =
        load({" 1  TE  64  0  1  LAPD  I  Q.931  SETUP  x", " 2  NT  64  0  1  LAPD  RR  x",
              " 3  NT  64  0  1  LAPD  I  Q.931  ALERTING  x", " 4  TE  64  0  1  LAPD  RR  x",
              " 5  TE  64  0  1  LAPD  I  Q.931  CONNECT  x"});
    AllMessagesSource all(&log);
    // Only the Q.931 rows count as layer 3 here. The result holds message indices, not row
    // numbers, for both source kinds.
    EXPECT_EQ(layer3Messages(log, all), (std::vector<std::size_t>{0, 2, 4}));
    EXPECT_EQ(layer3Messages(log, MessageSubsetSource({1, 2, 3, 4})),
              (std::vector<std::size_t>{2, 4}));

    int changes = 0;
    all.setChangedHandler([&changes] { ++changes; });
    // Dropping the log fires the changed handler exactly once and leaves no rows.
    all.setLog(nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(all.rowCount(), 0u);
}

TEST_F(FlowLogTest, TextFormHasTimeRouteAndLabelPerMessage) {
    const LogIndex log =
        load({" 12:00:00.001  TE  64  0  1  LAPD  I  Q.931  SETUP  x",
              " 12:00:00.002  NT  64  0  1  LAPD  RR  x", " 12:00:00.003  NT  L1  INFO 0  x"});
    const AllMessagesSource rows(&log);
    const FlowStretch stretch{log, rows, 0, rows.rowCount()};
    LaneSet lanes;
    learnFlowLanes(stretch, lanes);
    // Each line reads time, three spaces, sender, arrow, receiver, two spaces and label. The L1
    // event from NT is still routed to TE, because there are only two parties.
    EXPECT_EQ(written([&](std::FILE* out) { writeFlowText(stretch, lanes, out); }),
              "12:00:00.001   TE \u2192 NT  LAPD I Q.931 SETUP\n"
              "12:00:00.002   NT \u2192 TE  LAPD RR\n"
              "12:00:00.003   NT \u2192 TE  L1 INFO 0\n");
}

TEST_F(FlowLogTest, SvgHasOneGroupPerLaneAndPerMessage) {
    const LogIndex log =
        load({" 1  TE  64  0  1  LAPD  I  Q.931  SETUP  x", " 2  NT  64  0  1  LAPD  RR  x",
              " 3  NT  64  0  1  LAPD  I  Q.931  ALERTING  x"});
    // Only messages 0 and 2 are in the subset, so message 2 (index 1) must be absent from the SVG.
    const MessageSubsetSource rows({0, 2});
    const FlowStretch stretch{log, rows, 0, rows.rowCount()};
    LaneSet lanes;
    learnFlowLanes(stretch, lanes);
    const std::string svg = written([&](std::FILE* out) {
        SvgFlowPainter painter(out);
        drawFlowDocument(stretch, lanes, flowGeometry(log, 7.2), std::nullopt, painter);
    });
    auto count = [&svg](const std::string& part) {
        std::size_t n = 0;
        for (auto at = svg.find(part); at != std::string::npos; at = svg.find(part, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("<g class=\"lane\" data-name=\"TE\">"), 1u);
    EXPECT_EQ(count("<g class=\"lane\" data-name=\"NT\">"), 1u);
    // Messages as people number them, and their index for programs.
    EXPECT_EQ(count("<g class=\"message\" data-message=\"1\" data-index=\"0\">"), 1u);
    EXPECT_EQ(count("data-message=\"2\""), 0u);
    EXPECT_EQ(count("<g class=\"message\" data-message=\"3\" data-index=\"2\">"), 1u);
    // The number at the row's right end shows message 3, the message as people number it.
    EXPECT_EQ(count("text-anchor=\"end\" fill=\"#505050\" xml:space=\"preserve\">3</text>"), 1u);
    // Equal counts of opening and closing groups show that every group written is closed.
    EXPECT_EQ(count("<g "), count("</g>"));
    EXPECT_NE(svg.find(">LAPD I Q.931 ALERTING</text>"), std::string::npos);
    EXPECT_TRUE(svg.starts_with("<?xml"));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

// Records where the lane lines stand and where the arrows' labels lie.
class LabelAndLanePainter : public FlowPainter {
public:
    // Lane lines record their x. Any other horizontal line is taken as an arrow and stored as its
    // left and right ends, whichever way it points.
    void line(FlowPoint from, FlowPoint to, FlowInk ink) override {
        if (ink == FlowInk::Lane) {
            laneX.push_back(from.x);
        } else if (from.y == to.y) {
            arrows.push_back({std::min(from.x, to.x), std::max(from.x, to.x)});
        }
    }
    void triangle(FlowPoint, FlowPoint, FlowPoint, FlowInk) override {}
    // Only 14-high rects filled with background or selection are counted as label grounds. Other
    // rects are ignored.
    void rect(double x, double, double width, double height, FlowInk fill, FlowInk) override {
        // A label's own ground, drawn just before its text.
        if (height == 14 && (fill == FlowInk::Background || fill == FlowInk::Selection)) {
            labels.push_back({x, x + width});
        }
    }
    void text(double, double, std::string_view, FlowAnchor, FlowInk, bool) override {}

    std::vector<double> laneX;
    std::vector<std::pair<double, double>> arrows;
    std::vector<std::pair<double, double>> labels;
};

TEST_F(FlowLogTest, NoLaneLineRunsThroughALabel) {
    // Three TEIs and the group TEI, sent from both sides.
    const LogIndex log = load({
        " 1  TE  127  63  8  LAPD  UI  TEI  ID REQUEST  x",
        " 2  NT  127  63  8  LAPD  UI  TEI  ID ASSIGN  x",
        " 3  TE  64  0  3  LAPD  I  Q.931  SETUP  x",
        " 4  NT  64  0  3  LAPD  I  Q.931  CALL PROC  x",
        " 5  TE  66  0  3  LAPD  I  Q.931  SETUP  x",
        " 6  NT  65  0  3  LAPD  I  Q.931  ALERTING  x",
        " 7  NT  127  0  51  LAPD  UI  Q.931  SETUP  x",
        " 8  TE  65  0  3  LAPD  I  Q.931  A LABEL LONGER THAN THE GAP BETWEEN TWO LANES  x",
    });
    const AllMessagesSource rows(&log);
    const FlowStretch stretch{log, rows, 0, rows.rowCount()};
    LaneSet lanes(true);
    learnFlowLanes(stretch, lanes);
    EXPECT_EQ(laneNames(lanes), (std::vector<std::string>{"TE 127", "TE 65", "TE 66", "TE 64",
                                                          "NT 64", "NT 66", "NT 65", "NT 127"}));
    LabelAndLanePainter painter;
    drawFlowDocument(stretch, lanes, flowGeometry(log, 7.2), std::nullopt, painter);
    // Eight lanes come from four TEIs on two sides, and there is one label per message.
    ASSERT_EQ(painter.laneX.size(), 8u);
    ASSERT_EQ(painter.labels.size(), 8u);
    for (std::size_t i = 0; i < painter.labels.size(); ++i) {
        const auto [left, right] = painter.labels[i];
        for (const double x : painter.laneX) {
            // A lane exactly on a label's edge is allowed; only a lane strictly inside a label
            // fails. Each label must also stay within the span of the arrow at the same index.
            EXPECT_FALSE(x > left && x < right) << "message " << i + 1 << " lane at " << x;
        }
        EXPECT_GE(left, painter.arrows[i].first) << "message " << i + 1;
        EXPECT_LE(right, painter.arrows[i].second) << "message " << i + 1;
    }
}

TEST(SvgTextTest, MarkupIsEscapedAndLatin1BecomesUtf8) {
    std::string xml;
    // The markup characters are escaped, Latin-1 0xE9 becomes the two-byte UTF-8 form, control
    // byte 0x01 becomes "?", and the tab is kept.
    appendXmlText(xml, "a<b>&\"c\" \xE9\x01\t");
    EXPECT_EQ(xml, "a&lt;b&gt;&amp;&quot;c&quot; \xC3\xA9?\t");
}

TEST(FittedTextTest, LongTextsEndInDots) {
    // The text is 18 characters long, so it fits a width of 18 unchanged.
    EXPECT_EQ(fittedText("LAPD I Q.931 SETUP", 18), "LAPD I Q.931 SETUP");
    // At width 10, seven characters plus "..." fill exactly 10.
    EXPECT_EQ(fittedText("LAPD I Q.931 SETUP", 10), "LAPD I ...");
    // When the width is too small for the dots, the text is cut without them.
    EXPECT_EQ(fittedText("LAPD", 2), "LA");
}

}  // namespace
}  // namespace veltrace
