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
        {{"flow", kSample, "0", "30"}, "sample-call.svg"},
        {{"flow", "--tei-lanes", "--hide-layer2", kSample, "0", "30"},
         "sample-call-tei-layer3.svg"},
        {{"flow", "--text", kSample, "0", "30"}, "sample-call.txt"},
        {{"flow", "--hide-layer2", "--text", "--tei-lanes", kSample, "28", "10"},
         "sample-second-call-tei-layer3.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const CliRun run = cli(c.args);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.out, golden(c.golden));
    }
}

TEST(FlowCliTest, RowsPastTheEndAreLeftOutAndWrongArgumentsFail) {
    const CliRun tail = cli({"flow", "--text", kSample, "64", "100"});
    EXPECT_EQ(tail.status, 0);
    EXPECT_EQ(std::count(tail.out.begin(), tail.out.end(), '\n'), 2);
    EXPECT_EQ(cli({"flow", kSample, "66", "1"}).status, 1);
    EXPECT_EQ(cli({"flow", kSample, "x", "1"}).status, 1);
    EXPECT_EQ(cli({"flow", kSample, "0"}).status, 2);
    EXPECT_EQ(cli({"flow", "/nonexistent/log", "0", "1"}).status, 1);
}

}  // namespace
