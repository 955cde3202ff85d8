#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "cli_run.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

using testing::CliRun;

class CliTest : public ::testing::Test {
protected:
    CliRun cli(const std::vector<std::string>& args) {
        return testing::runCli(VELTRACE_CLI_PATH, args, dir_.path() + "/stderr.txt");
    }

    testing::ScratchDir dir_;
    // Two messages: the first with three layers and an 8-bit byte, the second with a time that
    // a result line repeats.
    const std::string log_ = dir_.write("session.log",
                                        "K1205 header\r\n"
                                        "=BITM= 1\r\n\r\n"
                                        " 10:00:00.000  NT  64  0  12  LAPD  I  Q.931  SETUP  x\r\n"
                                        "LAPD (=Layer 2) frame\r\n"
                                        "  SAPI    | 0\r\n"
                                        "Q.931 (=Layer 3) message\r\n"
                                        "Display information (RL) \xb0"
                                        "C\r\n"
                                        "  text    | caf\xe9\r\n"
                                        "hidden\r\n"
                                        "=BITM= 2\r\n\r\n"
                                        " 10:00:01.000  TE  64  0  3  LAPD  RR  x\r\n"
                                        "LAPD (=Layer 2) frame\r\n"
                                        "last line, never shown\r\n");
};

TEST_F(CliTest, RowsArePrintedAsTheyAreWithALineFeedEach) {
    const CliRun run = cli({"rows", log_});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out.size(), 2 * 132u);
    EXPECT_EQ(run.out.substr(0, 45), "10:00:00.000      NT        64  LAPD       I ");
    EXPECT_EQ(run.out[131], '\n');
    EXPECT_EQ(run.out.substr(132, 12), "10:00:01.000");
    EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, IndexListsMarkerLinesAndTheEndSentinel) {
    EXPECT_EQ(cli({"index", log_}).out, "1\n10\n15\n");
    EXPECT_EQ(cli({"index", dir_.write("empty.log", "")}).out, "0\n");
}

TEST_F(CliTest, ShowPrintsThePanesAsJsonWithLatin1AsUtf8) {
    const CliRun run = cli({"show", log_, "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out.back(), '\n');
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);  // one line
    const auto panes = nlohmann::json::parse(run.out);
    EXPECT_EQ(panes["top"], nlohmann::json({"LAPD (=Layer 2) frame", "  SAPI    | 0"}));
    EXPECT_EQ(panes["middle"], nlohmann::json({"Q.931 (=Layer 3) message"}));
    EXPECT_EQ(panes["bottom"],
              nlohmann::json({"Display information (RL) \u00b0C", "  text    | caf\u00e9"}));
    EXPECT_EQ(panes["bottomShown"], true);
    EXPECT_EQ(run.out.substr(0, 8), "{\"top\":[");

    const auto second = nlohmann::json::parse(cli({"show", log_, "2"}).out);
    EXPECT_EQ(second["top"], nlohmann::json({"LAPD (=Layer 2) frame"}));
    EXPECT_EQ(second["bottomShown"], false);
}

TEST_F(CliTest, LinkPrintsBothDirections) {
    const std::string results = dir_.write("results.txt",
                                           "|10:00:01.000 RR from TE\n"
                                           "short line\n"
                                           "10:00:01.000 again, same time\n");
    const CliRun run = cli({"link", log_, results});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "R1\t2\nR2\t-\nR3\t2\nM1\t-\nM2\t1\n");
}

TEST_F(CliTest, FindPrintsTheMatchingRowsInAscendingOrder) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"find", log_, "LAPD"}, "1\n2\n"},
        {{"find", log_, "Layer 3"}, "1\n"},
        {{"find", log_, "layer 3"}, ""},
        {{"find", "--ignore-case", log_, "CAF\xc9"}, "1\n"},
        {{"find", log_, "hidden"}, ""},
        {{"find", log_, "K1205"}, ""},
        {{"find", "--regex", log_, "^ 10:00:0[01]"}, "1\n2\n"},
        {{"find", "--regex", "--ignore-case", log_, "rr\\s+X$"}, "2\n"},
        {{"find", "--", log_, "--"}, ""},
        // Each line is matched on its own, whatever the expression looks at around it.
        {{"find", "--regex", log_, "frame(?!\\s)"}, "1\n2\n"},
        {{"find", "--regex", log_, "(?-m)^ 10:00:01"}, "2\n"},
        {{"find", "--regex", log_, "\\| 0$(?![\\s\\S])"}, "1\n"},
    };
    for (const auto& [args, out] : cases) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 0) << args.back() << run.err;
        EXPECT_EQ(run.out, out) << args.back();
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(CliTest, FailuresAndUsage) {
    const std::string missing = dir_.path() + "/missing.log";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errStart;
    };
    const Case cases[] = {
        {{"rows", missing}, 1, "veltrace-cli: Datei " + missing + " kann nicht geöffnet werden\n"},
        {{"index", dir_.path()}, 1, "veltrace-cli: Datei " + dir_.path()},
        {{"show", log_, "3"}, 1, "veltrace-cli: Message 3 is out of range: the log has 2"},
        {{"show", log_, "0"}, 1, "veltrace-cli: Message 0 is out of range"},
        {{"show", log_, "abc"}, 2, "veltrace-cli: abc is not a message number\n"},
        {{"show", log_, "-1"}, 2, "veltrace-cli: -1 is not a message number\n"},
        {{"rows", "/proc/self/status"},
         1,
         "veltrace-cli: File /proc/self/status cannot be read as a log: it tells no size\n"},
        {{"link", log_, missing}, 1, "veltrace-cli: Datei " + missing},
        {{}, 2, "Usage: veltrace-cli"},
        {{"rows"}, 2, "Usage: veltrace-cli"},
        {{"show", log_}, 2, "Usage: veltrace-cli"},
        {{"frobnicate", log_}, 2, "Usage: veltrace-cli"},
        {{"find", log_}, 2, "Usage: veltrace-cli"},
        {{"find", "--word", log_, "x"}, 2, "Usage: veltrace-cli"},
        {{"find", log_, "x", "y"}, 2, "Usage: veltrace-cli"},
        {{"find", missing, "x"}, 1, "veltrace-cli: Datei " + missing},
        {{"find", "--regex", log_, "(x"},
         1,
         "veltrace-cli: Invalid regular expression: missing closing parenthesis at offset 2\n"},
        {{"find", log_, ""}, 1, "veltrace-cli: empty pattern\n"},
        {{"find", "--regex", log_, ""}, 1, "veltrace-cli: empty pattern\n"},
        {{"find", "--regex",
          dir_.write("hostile.log", "head\n=BITM= 1\n\n x\n" + std::string(40, 'a') + "b\nend\n"),
          "(a+)+$"},
         1,
         "veltrace-cli: the expression is too costly on line 5 of the log (message 1): match "
         "limit exceeded\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.errStart;
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
        if (c.status == 1) {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        }
    }
    const CliRun help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"rows LOG", "index LOG", "show LOG N", "link LOG RESULTS",
                                "find [--ignore-case] [--regex] LOG PATTERN", "\n  --  "}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
}

}  // namespace
}  // namespace veltrace
