#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "scratch_dir.h"

// Hostile input ends with an answer or an error, never with a crash or a search without end;
// the test's time limit in CTest stands for "at once".

namespace veltrace {
namespace {

using testing::CliRun;

CliRun cli(const testing::ScratchDir& dir, const std::vector<std::string>& args) {
    return testing::runCli(VELTRACE_CLI_PATH, args, dir.path() + "/stderr.txt");
}

TEST(CliBounds, QueriesNestedTooDeeplyAreRefused) {
    testing::ScratchDir dir;
    const std::string log = dir.write("small.log", "K1205\n=BITM= 1\nframe\n 12:00  TE\nline\n");
    for (const std::string& query : {std::string(100'000, '('), std::string(100'000, '-')}) {
        const std::vector<std::string> commands[] = {{"find", "--query", "--", log, query},
                                                     {"stats", "--query", query, log}};
        for (const auto& command : commands) {
            const CliRun run = cli(dir, command);
            EXPECT_EQ(run.status, 1) << command.front() << " " << query.front();
            EXPECT_EQ(run.err,
                      "veltrace-cli: Invalid query: query nested too deeply at offset 256\n")
                << command.front() << " " << query.front();
        }
    }
}

TEST(CliBounds, ExpressionsNestedTooDeeplyAreRefused) {
    testing::ScratchDir dir;
    const std::string log = dir.write("small.log", "K1205\n=BITM= 1\nframe\n 12:00  TE\nline\n");
    const std::string nested = std::string(60'000, '(') + "x" + std::string(60'000, ')');
    for (const auto& [mode, pattern] :
         {std::pair{"--regex", nested}, std::pair{"--query", "/" + nested + "/"}}) {
        const CliRun run = cli(dir, {"find", mode, log, pattern});
        EXPECT_EQ(run.status, 1) << mode;
        EXPECT_NE(run.err.find("parentheses are too deeply nested"), std::string::npos)
            << mode << ": " << run.err;
    }
}

// One line of 1 MiB of x: an expression whose matches need a byte the line lacks is not run
// on it at all; one that could match anywhere runs out of the work a line may cost.
TEST(CliBounds, CostlyExpressionsOnALongLineAnswerOrStop) {
    testing::ScratchDir dir;
    const std::string log =
        dir.write("long.log", "K1205\n=BITM= 1\nframe\n 12:00  TE\n" + std::string(1 << 20, 'x') +
                                  "\nclosing\n=BITM= 2\nframe\n 12:01  NT\nxy\nclosing\n");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"find", "--regex", log, "x+y"},
          std::vector<std::string>{"find", "--query", log, "/x+y/"}}) {
        const CliRun run = cli(dir, command);
        EXPECT_EQ(run.status, 0) << command.back() << run.err;
        EXPECT_EQ(run.out, "2\n") << command.back();
    }
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"find", "--regex", log, "x+[yz]"},
          std::vector<std::string>{"find", "--query", log, "/x+[yz]/"}}) {
        const CliRun run = cli(dir, command);
        EXPECT_EQ(run.status, 1) << command.back();
        const std::string named =
            "veltrace-cli: the expression is too costly on line 5 of the log (message 1)";
        EXPECT_EQ(run.err.substr(0, named.size()), named) << command.back();
    }
}

}  // namespace
}  // namespace veltrace
