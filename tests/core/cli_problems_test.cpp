/*
 * Runs the veltrace-cli `problems` command as a child process against the bundled sample log and
 * checks its output byte for byte. Each test makes a fresh ScratchDir, and the local cli helper
 * hands the program path and arguments to runCli, with the directory's stderr.txt catching the
 * error stream. The tests cover the built-in rules in tab and CSV form, listing one rule's
 * messages, rules read from a JSON file, and exit statuses 1 and 2 with their messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

using testing::CliRun;

// The shell's `2>` truncates stderr.txt on each run, so every CliRun's err holds only that run's
// text.
CliRun cli(const testing::ScratchDir& dir, const std::vector<std::string>& args) {
    return testing::runCli(VELTRACE_CLI_PATH, args, dir.path() + "/stderr.txt");
}

TEST(CliProblems, PrintsWhatWentWrongInTheSampleLog) {
    testing::ScratchDir dir;
    const CliRun run = cli(dir, {"problems", VELTRACE_SAMPLE_LOG});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each line is severity, rule name, count and the first message numbers, tab-separated; a rule
    // that finds nothing still gets a line, with count 0 and an empty last column.
    EXPECT_EQ(run.out,
              "error\tFCS not correct\t0\t\n"
              "error\tN(S) error\t1\t36\n"
              "error\tN(R) error\t1\t48\n"
              "error\tLink reset\t1\t49\n"
              "error\tFrame reject (FRMR)\t1\t49\n"
              "error\tCalls rejected\t5\t52,54,56,58,60\n"
              "warning\tReject (REJ)\t1\t37\n"
              "warning\tDisconnected mode (DM)\t1\t65\n"
              "warning\tQ.931 STATUS\t0\t\n"
              "warning\tClearing cause other than normal\t1\t56\n"
              "warning\tCalls cancelled\t0\t\n"
              "warning\tCalls unanswered after 4 s\t0\t\n"
              "note\tReceiver not ready (RNR)\t2\t18,20\n"
              "note\tSETUP without called party number\t0\t\n");

    const CliRun csv = cli(dir, {"problems", "--csv", VELTRACE_SAMPLE_LOG});
    EXPECT_EQ(csv.status, 0) << csv.err;
    // CSV adds a header row and CRLF line ends, and a field holding commas, such as
    // 52,54,56,58,60, is put in double quotes.
    EXPECT_TRUE(csv.out.starts_with("severity,rule,count,first\r\nerror,FCS not correct,0,\r\n"))
        << csv.out;
    EXPECT_NE(csv.out.find("\r\nerror,Calls rejected,5,\"52,54,56,58,60\"\r\n"), std::string::npos)
        << csv.out;

    // The rule's messages are those its condition finds.
    const CliRun messages =
        cli(dir, {"problems", "--messages", "Calls rejected", VELTRACE_SAMPLE_LOG});
    EXPECT_EQ(messages.status, 0) << messages.err;
    EXPECT_EQ(messages.out, "52\n54\n56\n58\n60\n");
    // `find --query call.cause:17` must print exactly the numbers that `--messages` printed for
    // Calls rejected.
    const CliRun found = cli(dir, {"find", "--query", VELTRACE_SAMPLE_LOG, "call.cause:17"});
    EXPECT_EQ(found.out, messages.out);
}

TEST(CliProblems, TakesRulesFromAFileAndNamesTheFirstTenMessages) {
    testing::ScratchDir dir;
    // A note matching every LAPD message, a disabled error rule, and a warning whose two terms
    // must both hold; the JSON escape in the first name must come back as UTF-8 bytes.
    const std::string rules = dir.write("rules.json", R"({"rules": [
        {"name": "every \u00b0 frame", "severity": "note", "condition": "p2:LAPD"},
        {"name": "off", "severity": "error", "enabled": false, "condition": "#1"},
        {"name": "busy", "severity": "warning", "condition": "call.cause:17 msg:SETUP"}
    ]})");
    const CliRun run = cli(dir, {"problems", "--rules", rules, VELTRACE_SAMPLE_LOG});
    EXPECT_EQ(run.status, 0) << run.err;
    // The disabled rule gets no line; the LAPD rule counts 64 messages but names only the first
    // ten, 2 to 11, while --messages in the next run prints all 64, 2 through 65.
    EXPECT_EQ(run.out,
              "note\tevery \xC2\xB0 frame\t64\t2,3,4,5,6,7,8,9,10,11\n"
              "warning\tbusy\t1\t52\n");
    const CliRun all = cli(dir, {"problems", "--rules", rules, "--messages", "every \xC2\xB0 frame",
                                 VELTRACE_SAMPLE_LOG});
    EXPECT_EQ(all.status, 0) << all.err;
    std::string expected;
    for (int message = 2; message <= 65; ++message) {
        expected += std::to_string(message) + "\n";
    }
    EXPECT_EQ(all.out, expected);
}

TEST(CliProblems, ExitsOneForALogAndTwoForArgumentsOrRules) {
    testing::ScratchDir dir;
    const CliRun missing = cli(dir, {"problems", dir.path() + "/missing.log"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("missing.log"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out, "");

    const std::string invalid = dir.write(
        "invalid.json",
        "{\"rules\": [\n  {\"name\": \"x\", \"severity\": \"bad\", \"condition\": \"a\"}\n]}");
    const std::string broken = dir.write("broken.json", "{\"rules\": [");
    const std::vector<std::string> usage{"Usage: veltrace-cli"};
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"problems", "--rules", invalid, VELTRACE_SAMPLE_LOG},
         invalid + ": line 2: the rule \"x\" has an unknown severity 'bad'"},
        {{"problems", "--rules", broken, VELTRACE_SAMPLE_LOG}, broken + ": line 1: "},
        {{"problems", "--rules", dir.path() + "/none.json", VELTRACE_SAMPLE_LOG},
         "veltrace-cli: cannot open '" + dir.path() + "/none.json'"},
        {{"problems", "--messages", "no such rule", VELTRACE_SAMPLE_LOG},
         "no enabled problem rule is named 'no such rule'"},
        {{"problems"}, "Usage: veltrace-cli"},
        {{"problems", "--html", VELTRACE_SAMPLE_LOG}, "Usage: veltrace-cli"},
        {{"problems", "--csv", "--messages", "Link reset", VELTRACE_SAMPLE_LOG},
         "Usage: veltrace-cli"},
        {{"problems", VELTRACE_SAMPLE_LOG, VELTRACE_SAMPLE_LOG}, "Usage: veltrace-cli"},
    };
    // Every case must exit 2 with nothing on standard output, rule-file faults and an unknown rule
    // name included, whereas the missing log above exits 1.
    for (const auto& [args, error] : cases) {
        const CliRun run = cli(dir, args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_NE(run.err.find(error), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace veltrace
