/*
 * Runs the built CLI binary on the sample log and checks the calls command's tab and CSV tables,
 * rules read from a file, its errors, and call:N queries through find.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

using testing::CliRun;

// Standard error goes to a file in the scratch directory and comes back as run.err.
CliRun cli(const testing::ScratchDir& dir, const std::vector<std::string>& args) {
    return testing::runCli(VELTRACE_CLI_PATH, args, dir.path() + "/stderr.txt");
}

// Tab-separated heading, in the same column order as the rows callFields yields.
constexpr const char* kHeading =
    "call\tfirst\tlast\tmessages\tstart\tanswer\tend\tanswer_s\ttalk_s\tduration_s\tsetup_from\t"
    "tei\tcallref\tcalling\tcalled\tstate\tcause\tcause_text\tcleared_by\n";

TEST(CliCalls, PrintsTheCallsOfTheSampleLog) {
    testing::ScratchDir dir;
    const CliRun run = cli(dir, {"calls", VELTRACE_SAMPLE_LOG});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              std::string(kHeading) +
                  "1\t6\t26\t9\t12:03:44.125\t12:03:51.402\t12:04:31.091\t7.277\t39.604\t46.966\t"
                  "TE\t64\t1\t4711\t0301234567\tcompleted\t16\tnormal call clearing\tTE\n"
                  "2\t30\t46\t10\t12:05:02.318\t12:05:05.944\t12:06:18.571\t3.626\t72.558\t"
                  "76.253\tNT\t64\t5\t03098765432\t4711\tcompleted\t16\tnormal call clearing\t"
                  "NT\n"
                  "3\t52\t60\t5\t12:08:15.377\t\t12:08:16.181\t\t\t0.804\tTE\t64\t2\t\t"
                  "0307654321\trejected\t17\tuser busy\tNT\n");
}

// CSV uses commas and CRLF line ends, with the same columns as the tab output.
TEST(CliCalls, WritesCsvAndTakesRulesFromAFile) {
    testing::ScratchDir dir;
    const CliRun csv = cli(dir, {"calls", "--csv", VELTRACE_SAMPLE_LOG});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_TRUE(
        csv.out.starts_with("call,first,last,messages,start,answer,end,answer_s,talk_s,"
                            "duration_s,setup_from,tei,callref,calling,called,state,"
                            "cause,cause_text,cleared_by\r\n"
                            "1,6,26,9,12:03:44.125,"))
        << csv.out;
    EXPECT_NE(csv.out.find(",rejected,17,user busy,NT\r\n"), std::string::npos) << csv.out;

    // Without answer events the first call is cleared unanswered by the side that called.
    const std::string rules = dir.write("rules.json", R"({"answer": []})");
    const CliRun unanswered = cli(dir, {"calls", "--rules", rules, VELTRACE_SAMPLE_LOG});
    EXPECT_EQ(unanswered.status, 0) << unanswered.err;
    EXPECT_NE(unanswered.out.find("\tTE\t64\t1\t4711\t0301234567\tcancelled\t"), std::string::npos)
        << unanswered.out;
}

// A missing log or invalid rules end with status 1 and a reason on standard error. For a missing
// log, nothing is written to standard output.
TEST(CliCalls, FailsClearlyForWhatCannotBeRead) {
    testing::ScratchDir dir;
    const CliRun missing = cli(dir, {"calls", dir.path() + "/missing.log"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("missing.log"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());

    const std::string rules = dir.write("rules.json", R"({"key": "CallRef (("})");
    const CliRun invalid = cli(dir, {"calls", "--rules", rules, VELTRACE_SAMPLE_LOG});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_NE(invalid.err.find("call key expression is invalid"), std::string::npos) << invalid.err;
}

TEST(CliCalls, FindsTheMessagesOfACall) {
    testing::ScratchDir dir;
    // Call 3 spans messages 52 to 60 with 5 messages, matching its row in the table.
    const CliRun one = cli(dir, {"find", "--query", VELTRACE_SAMPLE_LOG, "call:3"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "52\n54\n56\n58\n60\n");
    // A range of calls combined with a message name finds only the first messages of calls 1 and
    // 2.
    const CliRun starts = cli(dir, {"find", "--query", VELTRACE_SAMPLE_LOG, "call:1..2 msg:SETUP"});
    EXPECT_EQ(starts.out, "6\n30\n");
}

}  // namespace
}  // namespace veltrace
