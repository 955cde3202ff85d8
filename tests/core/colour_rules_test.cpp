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
        EXPECT_EQ(colouring.colourOf(log, i), cases[i].second);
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
            colours.push_back(colouring.colourOf(log, i));
        }
        EXPECT_EQ(colours, expected) << rules.front().query << " first";
    }
    EXPECT_NE(colourRuleFault(broken.query), std::nullopt);
    EXPECT_NE(colourRuleFault("/a(/"), std::nullopt);
    EXPECT_NE(colourRuleFault(""), std::nullopt);
    EXPECT_EQ(colourRuleFault(text.query), std::nullopt);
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
    EXPECT_EQ(colouring.knownColourOf(0), std::nullopt);
    EXPECT_EQ(colouring.colourOf(log, 0), 0x00ff00u);
    EXPECT_EQ(colouring.colourOf(log, 1), std::nullopt);
    EXPECT_EQ(colouring.knownColourOf(0), 0x00ff00u);

    // The last message gains a line the second rule looks for, and a new message follows.
    std::ofstream(path, std::ios::binary | std::ios::app)
        << "  late line\r\n\r\n=BITM=== Record 3\r\n          Frame 3\r\n"
           " 12:00:01.000  NT  64  0  1  LAPD  I  Q.931  SETUP  ok\r\nQ.931\r\n\r\n";
    colouring.logExtended(log.extend().value);
    EXPECT_EQ(colouring.knownColourOf(0), 0x00ff00u);
    EXPECT_EQ(colouring.colourOf(log, 1), 0x0000ffu);
    EXPECT_EQ(colouring.colourOf(log, 2), 0x00ff00u);

    colouring.setRules({{"m2:RR", 0xff0000, true}});
    EXPECT_EQ(colouring.knownColourOf(0), std::nullopt);
    EXPECT_EQ(colouring.colourOf(log, 1), 0xff0000u);
    colouring.reset();
    EXPECT_EQ(colouring.knownColourOf(1), std::nullopt);
}

}  // namespace
}  // namespace veltrace
