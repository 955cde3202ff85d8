#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/cli_run.h"

namespace {

using veltrace::testing::CliRun;

CliRun cli(const std::vector<std::string>& args) {
    return veltrace::testing::runCli(VELTRACE_CLI_PATH, args);
}

std::string golden(const std::string& name) {
    std::ostringstream text;
    text << std::ifstream(std::string(VELTRACE_FLOW_GOLDEN) + "/" + name, std::ios::binary).rdbuf();
    return text.str();
}

const std::string kSample = VELTRACE_SAMPLE_LOG;

// The sample log's first call: the terminal gets its TEI, sets up the link, calls, is
// connected and hangs up. Its lanes, arrows, layer 2 frames and group messages are all here.
TEST(FlowCliTest, ChartOfTheSampleCallMatchesItsGoldenFiles) {
    struct Case {
        std::vector<std::string> args;
        std::string golden;
    };
    const Case cases[] = {
        {{"flow", kSample, "1", "30"}, "sample-call.svg"},
        {{"flow", "--tei-lanes", "--hide-layer2", kSample, "1", "30"},
         "sample-call-tei-layer3.svg"},
        {{"flow", "--text", kSample, "1", "30"}, "sample-call.txt"},
        {{"flow", "--hide-layer2", "--text", "--tei-lanes", "--", kSample, "29", "10"},
         "sample-second-call-tei-layer3.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const CliRun run = cli(c.args);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.out, golden(c.golden));
    }
}

TEST(FlowCliTest, MessagesPastTheEndAreLeftOutAndWrongArgumentsFail) {
    const CliRun tail = cli({"flow", "--text", kSample, "65", "100"});
    EXPECT_EQ(tail.status, 0);
    EXPECT_EQ(std::count(tail.out.begin(), tail.out.end(), '\n'), 2);
    const std::pair<std::vector<std::string>, int> failures[] = {
        {{"flow", kSample, "67", "1"}, 1},           // past the last of 66 messages
        {{"flow", kSample, "0", "1"}, 1},            // messages count from 1
        {{"flow", kSample, "x", "1"}, 2},            // not a number
        {{"flow", kSample, "1", "-5"}, 2},           // not a count
        {{"flow", kSample, "1"}, 2},                 // COUNT missing
        {{"flow", "--wide", kSample, "1", "1"}, 2},  // no such option
        {{"flow", "/nonexistent/log", "1", "1"}, 1},
    };
    for (const auto& [args, status] : failures) {
        EXPECT_EQ(cli(args).status, status) << args[args.size() - 2] << " " << args.back();
    }
}

}  // namespace
