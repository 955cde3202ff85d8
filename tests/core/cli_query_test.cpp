#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "midnight_log.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

using testing::CliRun;

CliRun cli(const testing::ScratchDir& dir, const std::vector<std::string>& args) {
    return testing::runCli(VELTRACE_CLI_PATH, args, dir.path() + "/stderr.txt");
}

// The questions a test engineer asks of the bundled sample log, answered as a reading of the
// log by hand answers them.
TEST(CliQuery, AnswersQuestionsAboutTheSampleLog) {
    testing::ScratchDir dir;
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        // The two DISCONNECTs with cause 16; the two words alone also take one with cause 17
        // whose packet has 16 octets.
        {{"msg:DISCONNECT \"cause 16\""}, "22\n42\n"},
        {{"msg:DISCONNECT cause 16"}, "22\n42\n56\n"},
        {{"--ignore-case", "msg:disconnect \"CAUSE 16\""}, "22\n42\n"},
        {{"msg:disconnect \"CAUSE 16\""}, ""},
        // TEI 64 from 12:03 to 12:05:59.999, without the receive-ready frames.
        {{"tei:64 time:12:03..12:05 -msg:RR"},
         "4\n5\n6\n8\n10\n12\n14\n16\n18\n20\n22\n24\n26\n31\n33\n35\n36\n37\n38\n40\n"},
        {{"m3:\"RELEASE COMPLETE\" OR m3:RELEASE"}, "24\n26\n44\n46\n58\n60\n"},
        // The call whose reference is value 5, flag 1: its three messages that name it.
        {{"\"value 5, flag 1\""}, "31\n33\n44\n"},
        // The terminal's SETUP and CONNECT messages, except the SETUPs that carry digits.
        {{"from:TE (msg:SETUP OR msg:CONNECT) -/^ *Digits/"}, "33\n"},
        {{"#3..5 OR #60"}, "3\n4\n5\n60\n"},
        {{"--ignore-case", "from:nt m3:conn*"}, "12\n35\n"},
        // The same questions in the other spellings of the language: names and operators in
        // any case, value lists, numeric TEI comparisons and open message ranges.
        {{"FROM:NT M3:CONN*"}, "12\n35\n"},
        {{"m3:\"RELEASE COMPLETE\",RELEASE"}, "24\n26\n44\n46\n58\n60\n"},
        {{"#3..5 || #60"}, "3\n4\n5\n60\n"},
        {{"#..3 or #64.."}, "1\n2\n3\n64\n65\n66\n"},
        {{"tei:>64"}, "2\n3\n30\n"},
        {{"tei:64..127 && !tei:<=64"}, "2\n3\n30\n"},
        {{"tei:<64"}, ""},
    };
    for (const auto& [args, out] : cases) {
        std::vector<std::string> command{"find", "--query"};
        command.insert(command.end(), args.begin(), args.end() - 1);
        command.push_back(VELTRACE_SAMPLE_LOG);
        command.push_back(args.back());
        const CliRun run = cli(dir, command);
        EXPECT_EQ(run.status, 0) << args.back() << run.err;
        EXPECT_EQ(run.out, out) << args.back();
    }
}

// The time terms answer on the log's own time line, as the viewer's filter does.
TEST(CliQuery, TimeRangesFollowTheLogOverMidnight) {
    testing::ScratchDir dir;
    const std::string log = dir.write("midnight.log", testing::midnightLog(VELTRACE_SAMPLE_LOG));
    for (const testing::MidnightRange& range : testing::kMidnightRanges) {
        const CliRun run = cli(dir, {"find", "--query", log, range.query});
        EXPECT_EQ(run.status, 0) << range.query << run.err;
        std::vector<std::size_t> found;
        std::istringstream lines(run.out);
        for (std::size_t number = 0; lines >> number;) {
            found.push_back(number);
        }
        EXPECT_EQ(found.size(), range.count) << range.query;
        if (!found.empty()) {
            EXPECT_EQ(found.front(), range.first) << range.query;
            EXPECT_EQ(found.back(), range.last) << range.query;
        }
    }
    for (const char* invalid : {"time:25:00", "time:abc", "time:2/00:01..1/23:00"}) {
        EXPECT_EQ(cli(dir, {"find", "--query", log, invalid}).status, 1) << invalid;
    }
}

TEST(CliQuery, AnInvalidQueryIsReportedBeforeTheLogIsRead) {
    testing::ScratchDir dir;
    const std::string missing = dir.path() + "/missing.log";
    const CliRun invalid = cli(dir, {"find", "--query", missing, "(msg:SETUP OR x"});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.out, "");
    EXPECT_EQ(invalid.err, "veltrace-cli: Invalid query: ')' expected at offset 15\n");
    const std::pair<std::string, std::string> faults[] = {
        {"form:TE",
         "unknown field 'form' at offset 0; fields are from, tei, p2, m2, p3, m3, p4, "
         "m4, p5, m5, proto, msg, time, call, call.state, call.cause, call.unanswered_after"},
        {"#20..10", "range ends before it starts at offset 1"},
        {"msg:SETUP -", "term expected after '-' at offset 11"},
    };
    for (const auto& [query, fault] : faults) {
        const CliRun run = cli(dir, {"find", "--query", VELTRACE_SAMPLE_LOG, query});
        EXPECT_EQ(run.status, 1) << query;
        EXPECT_EQ(run.err, "veltrace-cli: Invalid query: " + fault + "\n");
    }

    EXPECT_EQ(cli(dir, {"find", "--query", "--regex", VELTRACE_SAMPLE_LOG, "x"}).status, 2);
    EXPECT_EQ(cli(dir, {"find", "--query", missing, "x"}).status, 1);
}

// find --messages writes a log of the matching messages: opened again it has their rows, in
// order, and its panes are theirs.
TEST(CliQuery, WritesTheMatchingMessagesAsALog) {
    testing::ScratchDir dir;
    const std::string sample = VELTRACE_SAMPLE_LOG;
    auto lines = [](const std::string& text) {
        std::vector<std::string> all;
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
             at = end + 1) {
            all.push_back(text.substr(at, end - at));
        }
        return all;
    };
    const std::vector<std::string> rows = lines(cli(dir, {"rows", sample}).out);
    const std::vector<std::vector<std::string>> cases = {
        {"--query", "msg:DISCONNECT \"cause 16\""},
        {"--query", "--ignore-case", "from:nt m3:conn*"},
        {"--regex", "cause 1[67]"},
        {"no message has this"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> find{"find"};
        find.insert(find.end(), args.begin(), args.end() - 1);
        find.push_back(sample);
        find.push_back(args.back());
        const std::vector<std::string> numbers = lines(cli(dir, find).out);
        EXPECT_EQ(numbers.empty(), args.back() == "no message has this") << args.back();

        find.insert(find.begin() + 1, "--messages");
        const CliRun run = cli(dir, find);
        ASSERT_EQ(run.status, 0) << args.back() << run.err;
        const std::string part = dir.write("part.log", run.out);
        std::vector<std::string> expected;
        for (const std::string& number : numbers) {
            expected.push_back(rows.at(std::stoul(number) - 1));
        }
        EXPECT_EQ(lines(cli(dir, {"rows", part}).out), expected) << args.back();
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            EXPECT_EQ(cli(dir, {"show", part, std::to_string(k + 1)}).out,
                      cli(dir, {"show", sample, numbers[k]}).out)
                << args.back() << ", message " << numbers[k];
        }
    }

    const CliRun invalid = cli(dir, {"find", "--messages", "--query", sample, "(x"});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.out, "");
}

}  // namespace
}  // namespace veltrace
