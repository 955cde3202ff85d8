/*
 * Writes logs in the export's long text format, one record of marker, frame, summary and decoded
 * lines per message, and checks which messages each problem rule reports. One test plants each
 * default problem once among normal traffic and expects exactly those messages. One runs call
 * rules and the defaults on the sample log. One grows the log line by line and requires the same
 * result as reading it whole. Each count fills a CallTable before ProblemTable::countOn, which
 * takes it as input.
 */
#include "log/problems/problem_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "log/calls/load_calls.h"
#include "log/problems/problem_rules.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

// One message of a log written for a test, and the default rules that should find it.
struct Message {
    std::string summary;             // the summary line
    std::vector<std::string> lines;  // the decoded lines
    // The message's index in the vector is what the table must report under each of these names.
    std::set<std::string> problems;  // the names of the default rules that hold for it
};

// The FCS line ends with fcs; any text other than "(=correct)" is what the FCS rule must catch, as
// the second message of problemLog shows.
std::string lapd(std::string_view fcs = "(=correct)") {
    return "LAPD      Q.921 data link (=command)  TE -> NT\r\n  SAPI    | 0\r\n  FCS     | 3A 7C"
           "       " +
           std::string(fcs);
}

// name appears both in the header and on the MsgType line. The NT side's messages carry the call
// reference with its high bit set, 01 82 against 01 02, and the expected sets treat both as one
// call.
std::string q931(std::string_view callRef, std::string_view name) {
    return "Q.931     DSS1 call control (=ETS 300 102)  " + std::string(name) + "\r\n  CallRef | " +
           std::string(callRef) + "      value\r\n  MsgType | 05         " + std::string(name);
}

// The cause number is written in decimal after "cause", with its text in the "(=...)" that
// follows.
std::string cause(int number, std::string_view text) {
    return "  Cause (RL)  IE 08  length 2\r\n1001 0000 | ext 1, cause " + std::to_string(number) +
           " (=" + std::string(text) + ")";
}

constexpr std::string_view kCalled =
    "  Called party number (RL)  IE 70  length 11\r\n  Digits  | 0301234567";
constexpr std::string_view kCalling =
    "  Calling party number (RL)  IE 6C  length 6\r\n  Digits  | 4711";

// A layer 3 message of a call: its summary line's start, then the messages' layers.
Message callMessage(std::string_view time, std::string_view from, std::string_view name,
                    std::string_view callRef, std::vector<std::string> more,
                    std::set<std::string> problems) {
    Message message{" " + std::string(time) + "  " + std::string(from) +
                        "  64  0  12  LAPD  I  Q.931  " + std::string(name) + "  ok",
                    {lapd(), q931(callRef, name)},
                    std::move(problems)};
    message.lines.insert(message.lines.end(), more.begin(), more.end());
    return message;
}

// A log with each default problem once, and normal traffic around it that no rule may find.
std::vector<Message> problemLog() {
    const std::set<std::string> rejected{"Calls rejected"};
    // A rule about a call holds for every message of the call with that reference, so each
    // clearing message of the unanswered call carries both names.
    const std::set<std::string> cancelled{"Calls cancelled", "Calls unanswered after 4 s"};
    // Messages are numbered from 0 in this order, as found() reports them. The normal call alerts
    // 0.5 s after its SETUP, from 23:59:59.000 to 23:59:59.500, and must still be found by no rule
    // when its CONNECT comes after midnight.
    return {
        {" 11:59:58.000  TE  64  0  4  LAPD  RR  ok",
         {lapd(), "Packet    octets as captured (=4 octets, FCS not shown)"},
         {}},
        {" 11:59:58.100  NT  64  0  4  LAPD  RR  ok",
         {lapd("(=incorrect, expected 1B 22)")},
         {"FCS not correct"}},
        {"*11:59:58.200  NT  64  0  4  LAPD  I  Q.931  FACILITY  N(S) err",
         {lapd(), q931("01 09", "FACILITY"), "  Note    | N(S) out of sequence"},
         {"N(S) error"}},
        {"*11:59:58.300  TE  64  0  4  LAPD  RR  N(R) err", {lapd()}, {"N(R) error"}},
        {"*11:59:58.400  NT  64  0  8  LAPD  FRMR  link reset",
         {lapd(), "  Reason  | W=0 X=0 Y=0 Z=1 (=N(R) not valid)"},
         {"Frame reject (FRMR)", "Link reset"}},
        {" 11:59:58.500  TE  64  0  4  LAPD  REJ  ok", {lapd()}, {"Reject (REJ)"}},
        {" 11:59:58.600  NT  64  0  3  LAPD  DM  ok", {lapd()}, {"Disconnected mode (DM)"}},
        {" 11:59:58.700  TE  64  0  4  LAPD  RNR  ok", {lapd()}, {"Receiver not ready (RNR)"}},
        {" 11:59:58.800  TE  64  0  3  LAPD  SABME  ok", {lapd()}, {}},
        // A STATUS tells of a fault; its cause is not one of a clearing.
        callMessage("11:59:59.000", "NT", "STATUS", "01 8A", {cause(101, "message not compatible")},
                    {"Q.931 STATUS"}),
        callMessage("11:59:59.100", "TE", "STATUS ENQUIRY", "01 0B", {}, {}),
        // A call answered and cleared normally, past midnight.
        callMessage("23:59:59.000", "TE", "SETUP", "01 01",
                    {std::string(kCalling), std::string(kCalled)}, {}),
        callMessage("23:59:59.500", "NT", "ALERTING", "01 81", {}, {}),
        callMessage("00:00:05.000", "NT", "CONNECT", "01 81", {}, {}),
        callMessage("00:01:00.000", "TE", "DISCONNECT", "01 01",
                    {cause(16, "normal call clearing")}, {}),
        callMessage("00:01:00.100", "NT", "RELEASE", "01 81", {cause(31, "normal, unspecified")},
                    {}),
        callMessage("00:01:00.200", "TE", "RELEASE COMPLETE", "01 01", {}, {}),
        // A call the other side rejected at once, with user busy.
        callMessage("00:02:00.000", "TE", "SETUP", "01 02", {std::string(kCalled)}, rejected),
        {" 00:02:00.010  NT  64  0  4  LAPD  RR  ok", {lapd()}, {}},
        callMessage("00:02:00.800", "NT", "DISCONNECT", "01 82", {cause(17, "user busy")},
                    {"Calls rejected", "Clearing cause other than normal"}),
        callMessage("00:02:00.900", "TE", "RELEASE", "01 02", {}, rejected),
        callMessage("00:02:01.000", "NT", "RELEASE COMPLETE", "01 82", {}, rejected),
        // A call without a called number that nobody answered; its caller gave up.
        callMessage(
            "00:03:00.000", "TE", "SETUP", "01 03", {std::string(kCalling)},
            {"Calls cancelled", "Calls unanswered after 4 s", "SETUP without called party number"}),
        // Grown up to here, the log has waited 5 s for an answer to it.
        {" 00:03:05.000  NT  64  0  4  LAPD  RR  ok", {lapd()}, {}},
        callMessage("00:03:06.000", "TE", "DISCONNECT", "01 03",
                    {cause(16, "normal call clearing")}, cancelled),
        callMessage("00:03:06.100", "NT", "RELEASE", "01 83", {}, cancelled),
        callMessage("00:03:06.200", "TE", "RELEASE COMPLETE", "01 03", {}, cancelled),
        {" 00:03:10.000  TE  64  0  4  LAPD  RR  ok", {lapd()}, {}},
    };
}

// Each record is a marker line numbered from 1, a frame line, the summary line, the decoded lines
// and a blank line, every line ended by CRLF; found() counts the same messages from 0.
std::string logText(const std::vector<Message>& messages) {
    std::string text = "K1205 ISDN Protocol Tester  -  Trace export, long format\r\n\r\n";
    for (std::size_t k = 0; k < messages.size(); ++k) {
        text += "=BITM=== Record " + std::to_string(k + 1) + " ===\r\n          Frame " +
                std::to_string(k + 1) + "\r\n";
        text += messages[k].summary + "\r\n";
        for (const std::string& line : messages[k].lines) {
            text += line + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

using Found = std::map<std::string, std::vector<std::uint32_t>>;

// Rules the table leaves out of problems() are absent from the map, which the sample test uses to
// see that a disabled rule is not counted.
Found found(const ProblemTable& table) {
    Found byRule;
    for (const ProblemCount& problem : table.problems()) {
        byRule[problem.rule.name] = problem.messages;
    }
    return byRule;
}

// The problems of the log at path by the default rules, counted whole.
Found countedWhole(const std::string& path, const std::vector<ProblemRule>& rules) {
    CallTable calls;
    LoadCalls load(calls);
    ScanOptions options;
    // As consumer, load sees the messages while LogIndex::load reads them; finish(log) comes after
    // the load and before the table counts, as the table reads the calls.
    options.consumer = &load;
    const LogIndex log = LogIndex::load(path, {}, {}, options);
    load.finish(log);
    ProblemTable table(rules);
    table.countOn(log, calls);
    return found(table);
}

TEST(ProblemTable, FindsEachDefaultProblemWhereItIsAndNowhereElse) {
    testing::ScratchDir dir;
    const std::vector<Message> messages = problemLog();
    const std::string path = dir.write("problems.log", logText(messages));
    Found expected;
    for (const ProblemRule& rule : defaultProblemRules()) {
        // Each default rule gets an entry, empty at first, so a rule that finds an unplanted
        // message fails the comparison below.
        expected[rule.name];
    }
    for (std::size_t k = 0; k < messages.size(); ++k) {
        for (const std::string& name : messages[k].problems) {
            // A name in the fixture that no default rule has would otherwise make a new entry.
            ASSERT_TRUE(expected.contains(name)) << name;
            expected[name].push_back(static_cast<std::uint32_t>(k));
        }
    }
    const Found counted = countedWhole(path, defaultProblemRules());
    for (const auto& [name, numbers] : expected) {
        // Every default rule must be planted at least once, so the fixture covers them all.
        EXPECT_FALSE(numbers.empty()) << "the fixture shows no " << name;
        // counted.at throws std::out_of_range when the table lists no rule of that name.
        EXPECT_EQ(counted.at(name), numbers) << name;
    }
}

TEST(ProblemTable, FindsTheRejectedCallOfTheSampleAndNoNormalTraffic) {
    // Numbered from 0: the rejected call's messages with its call reference, 52 to 60 from 1.
    const std::vector<std::uint32_t> rejectedCall{51, 53, 55, 57, 59};
    const std::vector<ProblemRule> callRules{
        {"rejected", Severity::Error, true, "call.state:rejected"},
        {"busy", Severity::Error, true, "call.cause:17"},
        {"cleared normally", Severity::Note, true, "call.cause:16,31"},
        {"answered late", Severity::Note, true, "call.unanswered_after:1"},
        {"disabled", Severity::Note, false, "#1.."},
    };
    const Found calls = countedWhole(VELTRACE_SAMPLE_LOG, callRules);
    EXPECT_EQ(calls.at("rejected"), rejectedCall);
    EXPECT_EQ(calls.at("busy"), rejectedCall);
    EXPECT_EQ(calls.at("cleared normally").size(), 19u);
    // The first call rang 1.745 s after its SETUP.
    EXPECT_EQ(calls.at("answered late").front(), 5u);
    // The disabled rule is absent altogether, though its condition "#1.." starts at the first
    // message.
    EXPECT_FALSE(calls.contains("disabled"));

    const Found defaults = countedWhole(VELTRACE_SAMPLE_LOG, defaultProblemRules());
    const Found expected{
        {"FCS not correct", {}},
        {"N(S) error", {35}},
        {"N(R) error", {47}},
        {"Link reset", {48}},
        {"Frame reject (FRMR)", {48}},
        {"Calls rejected", rejectedCall},
        {"Reject (REJ)", {36}},
        {"Disconnected mode (DM)", {64}},
        {"Q.931 STATUS", {}},
        {"Clearing cause other than normal", {55}},
        {"Calls cancelled", {}},
        {"Calls unanswered after 4 s", {}},
        {"Receiver not ready (RNR)", {17, 19}},
        {"SETUP without called party number", {}},
    };
    // Comparing whole maps also fails on any default rule missing from or added to the result, and
    // the empty lists name rules the sample must not trigger.
    EXPECT_EQ(defaults, expected);
}

TEST(ProblemTable, CountedOnAsTheLogGrowsEqualsCountedWhole) {
    testing::ScratchDir dir;
    const std::string text = logText(problemLog());
    const std::string whole = dir.write("whole.log", text);
    const Found expected = countedWhole(whole, defaultProblemRules());
    // Cut at every line end: within messages, between them, inside a call still open.
    for (std::size_t cut = text.find('\n'); cut != std::string::npos;
         cut = text.find('\n', cut + 1)) {
        SCOPED_TRACE("grown after byte " + std::to_string(cut + 1));
        // The file holds the first cut + 1 bytes: the first cut ends after the header line, and
        // the last holds the whole text, which ends with a line end.
        const std::string path = dir.write("growing.log", text.substr(0, cut + 1));
        LogIndex log = LogIndex::load(path);
        CallTable calls;
        ProblemTable table(defaultProblemRules());
        // Without a consumer the calls are counted by CallTable::countOn, and before the table,
        // which reads them; countedWhole reached them through LoadCalls instead.
        calls.countOn(log);
        table.countOn(log, calls);
        // Grown in two steps, the second from the middle of what is left.
        std::size_t written = cut + 1;
        // The next line end at or after the middle of what remains; when there is none, the first
        // append takes the rest and the second appends nothing. Example: with 1000 bytes and 100
        // written, the search starts at byte 550.
        const std::size_t middle = text.find('\n', written + (text.size() - written) / 2);
        for (const std::size_t end :
             {middle == std::string::npos ? text.size() : middle + 1, text.size()}) {
            // Binary append keeps the CRLF line ends byte for byte.
            std::ofstream(path, std::ios::binary | std::ios::app)
                << text.substr(written, end - written);
            written = end;
            // extend reads the appended bytes; both tables recount from the message it returns,
            // calls first as before.
            const MessageNumber changed = log.extend();
            calls.countOn(log, changed);
            table.countOn(log, calls, changed);
        }
        // ASSERT stops at the first cut whose result differs; the scoped trace names its byte.
        ASSERT_EQ(found(table), expected);
    }
}

}  // namespace
}  // namespace veltrace
