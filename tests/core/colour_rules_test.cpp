#include "log/search/colour_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "log/index/log_index.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

// One message of a test log: its summary line's protocol and message columns and a body line.
struct Sample {
    std::string columns;  // from 2.Protocol on
    std::string body = "Q.931     DSS1 call control";
};

std::string logOf(const std::vector<Sample>& samples) {
    std::string text = "K1205 test log\r\n\r\n";
    int number = 0;
    for (const Sample& sample : samples) {
        ++number;
        text += "=BITM=== Record " + std::to_string(number) + "\r\n";
        text += "          Frame " + std::to_string(number) + "\r\n";
        text += " 12:00:00.001  TE  64  0  1  " + sample.columns + "  ok\r\n";
        text += sample.body + "\r\n\r\n";
    }
    return text;
}

constexpr std::uint32_t kRed = 0xd00000;
constexpr std::uint32_t kOrange = 0xe07000;
constexpr std::uint32_t kGreen = 0x008000;

// The defaults compare whole fields: a message name that merely begins with or contains the
// one a rule names, or the name standing elsewhere in the message, takes no colour.
TEST(ColourRulesTest, DefaultsColourWholeMessageNames) {
    const std::vector<std::pair<Sample, std::optional<std::uint32_t>>> cases = {
        {{"LAPD  FRMR"}, kRed},
        {{"LAPD  REJ"}, kRed},
        {{"LAPD  RNR"}, kRed},
        {{"LAPD  DM"}, kRed},
        {{"LAPD  rej"}, kRed},
        {{"LAPD  DISC"}, std::nullopt},
        {{"LAPD  RR", "  Note    | DM received before, REJ FRMR"}, std::nullopt},
        {{"LAPD  I  Q.931  ADMIN"}, std::nullopt},
        {{"LAPD  I  Q.931  DISCONNECT"}, kOrange},
        {{"LAPD  I  Q.931  RELEASE"}, kOrange},
        {{"LAPD  I  Q.931  RELEASE COMPLETE"}, kOrange},
        {{"LAPD  I  Q.931  RELEASE ACK"}, std::nullopt},
        {{"LAPD  I  Q.931  SETUP"}, kGreen},
        {{"LAPD  I  Q.931  SETUP ACK"}, std::nullopt},
        {{"LAPD  I  Q.931  CONNECT", "  Note    | after SETUP"}, std::nullopt},
    };
    std::vector<Sample> samples;
    for (const auto& [sample, colour] : cases) {
        samples.push_back(sample);
    }
    testing::ScratchDir dir;
    const LogIndex log = LogIndex::load(dir.write("defaults.log", logOf(samples)));
    ASSERT_EQ(log.messageCount(), cases.size());
    RowColouring colouring;
    colouring.setRules(defaultColourRules());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first.columns);
        EXPECT_EQ(colouring.colourOf(log, MessageNumber(i)), cases[i].second);
    }
    for (const ColourRule& rule : defaultColourRules()) {
        EXPECT_EQ(colourRuleFault(rule.query), std::nullopt) << rule.query;
    }
}

// The first switched-on rule that holds gives the colour, whether it looks at the row's fields
// or the message's text; a switched-off rule and one that does not parse colour nothing.
TEST(ColourRulesTest, FirstSwitchedOnRuleThatHoldsWins) {
    testing::ScratchDir dir;
    const LogIndex log = LogIndex::load(
        dir.write("order.log", logOf({{"LAPD  I  Q.931  SETUP", "  Cause   | 16 normal"},
                                      {"LAPD  I  Q.931  SETUP"},
                                      {"LAPD  RR", "  Cause   | 16 normal"},
                                      {"LAPD  RR"}})));
    const ColourRule field{"m3:SETUP", 0x000001, true};
    const ColourRule text{"\"cause   | 16\"", 0x000002, true};
    const ColourRule broken{"m3:(", 0x000003, true};
    const ColourRule badExpression{"/a(/", 0x000005, true};
    const ColourRule any{"p2:LAPD", 0x000004, true};
    auto off = [](ColourRule rule) {
        rule.on = false;
        return rule;
    };
    using Colours = std::vector<std::optional<std::uint32_t>>;
    const std::vector<std::pair<std::vector<ColourRule>, Colours>> cases = {
        {{field, text}, {1, 1, 2, std::nullopt}},
        {{text, field}, {2, 1, 2, std::nullopt}},
        {{off(text), field}, {1, 1, std::nullopt, std::nullopt}},
        {{broken, badExpression, off(field), text, any}, {2, 4, 2, 4}},
        {{off(field), off(text)}, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& [rules, expected] : cases) {
        RowColouring colouring;
        colouring.setRules(rules);
        Colours colours;
        for (std::size_t i = 0; i < log.messageCount(); ++i) {
            colours.push_back(colouring.colourOf(log, MessageNumber(i)));
        }
        EXPECT_EQ(colours, expected) << rules.front().query << " first";
    }
    EXPECT_NE(colourRuleFault(broken.query), std::nullopt);
    EXPECT_NE(colourRuleFault("/a(/"), std::nullopt);
    EXPECT_NE(colourRuleFault(""), std::nullopt);
    EXPECT_EQ(colourRuleFault(text.query), std::nullopt);
}

// A log of many messages whose fields and text vary: layer 2 frames of every kind, Q.931
// messages, TEIs from 0 to 299, notes in some bodies, and messages of one or two lines (whose
// summary lines lie below the next markers). The last message stops before its summary line.
std::string variedLog(std::size_t messages, std::uint32_t seed) {
    const char* frames[] = {"RR", "REJ", "RNR", "FRMR", "DM", "SABME", "UA"};
    const char* calls[] = {"SETUP",      "CONNECT",  "RELEASE", "RELEASE COMPLETE",
                           "DISCONNECT", "SETUP ACK"};
    std::string text = "K1205 generated log\r\n\r\n";
    std::uint32_t state = seed;
    auto next = [&state](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    for (std::size_t number = 1; number <= messages; ++number) {
        text += "=BITM=== Record " + std::to_string(number) + "\r\n";
        const std::uint32_t shape = next(20);
        if (shape == 0 || number == messages) {
            continue;  // the marker line alone
        }
        text += "          Frame " + std::to_string(number) + "\r\n";
        if (shape == 1) {
            continue;
        }
        std::string columns = " 12:00:00.001  TE  64  0  " + std::to_string(next(300)) + "  LAPD  ";
        columns += next(3) == 0 ? std::string(frames[next(7)])
                                : std::string("I  Q.931  ") + calls[next(6)];
        text += columns + "  ok\r\n";
        text += next(4) == 0 ? "  Cause   | 16 normal clearing\r\n" : "Q.931     DSS1\r\n";
        text += "\r\n";
    }
    return text;
}

// Sweeping colours every message as asking for each one does, whether the rules look at fields,
// at the text or give more colours than a byte tells apart, in steps that go on where the last
// stopped, and again for the messages of a grown log and the one that gained its summary line.
TEST(ColourRulesTest, SweptColoursAreThoseOfEveryMessageAsked) {
    std::vector<ColourRule> manyColours;
    for (std::uint32_t tei = 0; tei < 270; ++tei) {
        manyColours.push_back({"tei:" + std::to_string(tei), 0x010101 * tei + 7, true});
    }
    std::vector<ColourRule> withText = defaultColourRules();
    withText.insert(withText.begin() + 1, {"\"16 normal\"", 0x123456, true});
    withText.push_back({"/Record 1\\d7$/", 0x654321, true});
    const std::vector<std::pair<const char*, std::vector<ColourRule>>> ruleSets = {
        {"defaults", defaultColourRules()},
        {"with text", withText},
        {"many colours", manyColours},
    };
    for (const auto& [name, rules] : ruleSets) {
        SCOPED_TRACE(name);
        testing::ScratchDir dir;
        const std::string path = dir.write("varied.log", variedLog(2000, 7));
        LogIndex log = LogIndex::load(path);
        RowColouring swept;
        swept.setRules(rules);
        auto sweepInSteps = [&] {
            int steps = 0;
            bool askedBefore = false;
            while (!swept.sweep(log, [&] { return askedBefore = !askedBefore; })) {
                ++steps;
            }
            EXPECT_GT(steps, 1);
            EXPECT_EQ(swept.swept(), MessageNumber(log.messageCount()));
        };
        auto expectEveryColourAsAsked = [&] {
            RowColouring asked;
            asked.setRules(rules);
            std::size_t coloured = 0;
            for (std::size_t m = 0; m < log.messageCount(); ++m) {
                const auto colour = asked.colourOf(log, MessageNumber(m));
                ASSERT_EQ(swept.knownColourOf(MessageNumber(m)), colour) << "message " << m;
                coloured += colour ? 1 : 0;
            }
            EXPECT_GT(coloured, log.messageCount() / 10);
            EXPECT_LT(coloured, log.messageCount());
        };
        sweepInSteps();
        expectEveryColourAsAsked();

        // The last message gains its summary line and body, and more messages follow.
        std::ofstream(path, std::ios::binary | std::ios::app)
            << "          Frame 2000\r\n 12:00:01.000  NT  64  0  5  LAPD  I  Q.931  SETUP  ok\r\n"
               "  Cause   | 16 normal clearing\r\n\r\n"
            << variedLog(500, 11).substr(std::string("K1205 generated log\r\n\r\n").size());
        const std::size_t before = log.messageCount();
        const MessageNumber firstChanged = log.extend();
        ASSERT_GT(log.messageCount(), before);
        swept.logExtended(firstChanged);
        EXPECT_LE(swept.swept(), MessageNumber(before - 1));
        sweepInSteps();
        expectEveryColourAsAsked();
    }
}

// Colours are kept once worked out; new rules or another log forget them, and a log that grew
// keeps them except for the messages that may read differently.
TEST(ColourRulesTest, KeptColoursFollowRulesAndGrowth) {
    testing::ScratchDir dir;
    std::string text = logOf({{"LAPD  I  Q.931  SETUP"}, {"LAPD  RR"}});
    const std::string path = dir.write("growth.log", text);
    LogIndex log = LogIndex::load(path);
    RowColouring colouring;
    colouring.setRules({{"m3:SETUP", 0x00ff00, true}, {"\"late line\"", 0x0000ff, true}});
    EXPECT_EQ(colouring.knownColourOf(MessageNumber(0)), std::nullopt);
    EXPECT_EQ(colouring.colourOf(log, MessageNumber(0)), 0x00ff00u);
    EXPECT_EQ(colouring.colourOf(log, MessageNumber(1)), std::nullopt);
    EXPECT_EQ(colouring.knownColourOf(MessageNumber(0)), 0x00ff00u);

    // The last message gains a line the second rule looks for, and a new message follows.
    std::ofstream(path, std::ios::binary | std::ios::app)
        << "  late line\r\n\r\n=BITM=== Record 3\r\n          Frame 3\r\n"
           " 12:00:01.000  NT  64  0  1  LAPD  I  Q.931  SETUP  ok\r\nQ.931\r\n\r\n";
    colouring.logExtended(log.extend());
    EXPECT_EQ(colouring.knownColourOf(MessageNumber(0)), 0x00ff00u);
    EXPECT_EQ(colouring.colourOf(log, MessageNumber(1)), 0x0000ffu);
    EXPECT_EQ(colouring.colourOf(log, MessageNumber(2)), 0x00ff00u);

    colouring.setRules({{"m2:RR", 0xff0000, true}});
    EXPECT_EQ(colouring.knownColourOf(MessageNumber(0)), std::nullopt);
    EXPECT_EQ(colouring.colourOf(log, MessageNumber(1)), 0xff0000u);
    colouring.reset();
    EXPECT_EQ(colouring.knownColourOf(MessageNumber(1)), std::nullopt);
}

// A rule on `marked` colours the marked messages, in the rules' order, and follows the marks;
// a rule without it keeps its colours when the marks change.
TEST(ColourRulesTest, MarkedIsATermOfTheRules) {
    testing::ScratchDir dir;
    const LogIndex log = LogIndex::load(
        dir.write("marks.log", logOf({{"LAPD  I  Q.931  SETUP"}, {"LAPD  RR"}, {"LAPD  RR"}})));
    EXPECT_EQ(colourRuleFault("marked OR m2:RR"), std::nullopt);
    std::vector<bool> marks{false, true, false};
    RowColouring colouring;
    colouring.setRules({{"m3:SETUP", kGreen, true}, {"Marked", kRed, true}});
    colouring.setMarked([&marks](MessageNumber m) { return marks[m.value]; });
    const std::vector<std::optional<std::uint32_t>> marked{kGreen, kRed, std::nullopt};
    for (std::size_t m = 0; m < 3; ++m) {
        EXPECT_EQ(colouring.colourOf(log, MessageNumber(m)), marked[m]) << m;
    }
    marks = {true, false, true};
    EXPECT_TRUE(colouring.marksChanged());
    const std::vector<std::optional<std::uint32_t>> remarked{kGreen, std::nullopt, kRed};
    for (std::size_t m = 0; m < 3; ++m) {
        EXPECT_EQ(colouring.colourOf(log, MessageNumber(m)), remarked[m]) << m;
    }
    colouring.setRules({{"m2:RR", kOrange, true}});
    EXPECT_EQ(colouring.colourOf(log, MessageNumber(1)), kOrange);
    EXPECT_FALSE(colouring.marksChanged());
    EXPECT_EQ(colouring.knownColourOf(MessageNumber(1)), kOrange);
}

}  // namespace
}  // namespace veltrace
