/*
 * Runs each shipped Awk script over the sample log through a batch file, as the viewer would, and
 * checks the output against the log itself. SetUpTestSuite loads the log once into static members:
 * its rows and the set of their time keys, which every test then shares. Each test calls
 * outputLines, which runs one script in a forked shell and expects exit status 0 with nothing on
 * standard error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/line_list.h"
#include "common/text_ops.h"
#include "log/index/log_index.h"
#include "log/row/time_key.h"
#include "scripting/script_rules.h"

// The scripts shipped in the awk folder, run over the sample log the way the viewer runs them.
namespace veltrace {
namespace {

namespace fs = std::filesystem;

const fs::path kScriptFolder = fs::path(VELTRACE_SOURCE_DIR) / "scripting" / "awk";
const fs::path kSampleLog = fs::path(VELTRACE_SOURCE_DIR) / "examples" / "isdn-d-channel.log";

struct ScriptOutcome {
    int exitStatus = -1;
    std::string output;
    std::string errors;
};

// The work folder carries the process id, so two runs at once do not share it. The batch file's
// redirect writes the output there, and the folder is removed afterwards.
ScriptOutcome runScript(const std::string& script) {
    const fs::path work =
        fs::temp_directory_path() / ("veltrace-samples-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string output = (work / kOutputFileName).string();
    const std::string errors = (work / "errors.txt").string();
    const std::string batch = (work / kBatchFileName).string();
    writeWholeFile(batch, batchFileText(script, kSampleLog.string(), output));

    // The child sends standard error to errors.txt and runs from the script folder so relative
    // script names resolve, under the C locale. If any step or exec fails it leaves with status
    // 126 through _exit, which skips the parent's exit handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errorFile >= 0 && ::dup2(errorFile, 2) >= 0 && ::chdir(kScriptFolder.c_str()) == 0) {
            ::setenv("LC_ALL", "C", 1);
            ::execl("/bin/sh", "sh", batch.c_str(), static_cast<char*>(nullptr));
        }
        ::_exit(126);
    }
    int status = 0;
    ScriptOutcome run;
    // exitStatus stays -1 when the shell ended by a signal.
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.exitStatus = WEXITSTATUS(status);
    }
    run.output = readWholeFile(output);
    run.errors = readWholeFile(errors);
    fs::remove_all(work);
    return run;
}

class SampleScripts : public ::testing::Test {
protected:
    // keys_ is a set, so rows that share a time leave one key.
    static void SetUpTestSuite() {
        const LogIndex log = LogIndex::load(kSampleLog.string());
        messageCount_ = log.messageCount();
        log.forEachRow(MessageNumber(0), [](MessageNumber, const SummaryRow& row) {
            const std::string_view text(row.data(), row.size());
            rows_.emplace_back(text);
            keys_.emplace(rowTimeKey(text));
            return true;
        });
    }

    // EXPECT rather than ASSERT, so a failing script still gives its lines and the caller's checks
    // still run.
    static std::vector<std::string> outputLines(const std::string& script) {
        const ScriptOutcome run = runScript(script);
        EXPECT_EQ(run.exitStatus, 0) << script;
        EXPECT_EQ(run.errors, "") << script;
        return splitLines(run.output);
    }

    static std::size_t messageCount_;
    static std::vector<std::string> rows_;
    // std::less<> lets contains() take other string types without building a std::string.
    static std::set<std::string, std::less<>> keys_;
};

std::size_t SampleScripts::messageCount_ = 0;
std::vector<std::string> SampleScripts::rows_;
std::set<std::string, std::less<>> SampleScripts::keys_;

// Every line a shipped script prints leads to a message when it is chosen.
TEST_F(SampleScripts, EveryOutputLineLinksToAMessage) {
    std::vector<std::string> scripts;
    for (const auto& entry : fs::directory_iterator(kScriptFolder)) {
        if (entry.path().extension() == ".awk") {
            scripts.push_back(entry.path().filename().string());
        }
    }
    ASSERT_FALSE(scripts.empty());
    for (const std::string& script : scripts) {
        const auto lines = outputLines(script);
        EXPECT_FALSE(lines.empty()) << script;
        for (const std::string& line : lines) {
            // Every line must give a link key, and that key must be the time of some row in the
            // log.
            const auto key = resultLineLinkKey(line);
            EXPECT_TRUE(key && keys_.contains(*key)) << script << ": " << line;
        }
    }
}

TEST_F(SampleScripts, CallsListEverySetUpWithItsNumbers) {
    EXPECT_EQ(outputLines("calls.awk"),
              (std::vector<std::string>{
                  "12:03:44.125  TE  TEI 64  call 1  from 4711  to 0301234567",
                  "12:05:02.318  NT  TEI 127  call 5  from 03098765432  to 4711",
                  "12:08:15.377  TE  TEI 64  call 2  from -  to 0307654321",
              }));
}

TEST_F(SampleScripts, CallDurationsFromConnectToDisconnect) {
    EXPECT_EQ(outputLines("call_durations.awk"),
              (std::vector<std::string>{
                  "12:04:31.006  call 1  connected 12:03:51.402  for 39.604 s  "
                  "cause 16 (=normal call clearing)",
                  "12:06:18.502  call 5  connected 12:05:05.944  for 72.558 s  "
                  "cause 16 (=normal call clearing)",
                  "12:08:16.121  call 2  never connected  cause 17 (=user busy)",
              }));
}

// Each line ends in a count after its last double space, so "TE  12" adds 12. The counts together
// must equal the log's message count.
TEST_F(SampleScripts, MessagesPerProtocolCountEveryMessageOnce) {
    std::size_t counted = 0;
    for (const std::string& line : outputLines("messages.awk")) {
        const auto number = line.rfind("  ");
        counted += std::stoul(line.substr(number + 2));
    }
    EXPECT_EQ(counted, messageCount_);
}

TEST_F(SampleScripts, OneTeiListsExactlyItsMessages) {
    std::vector<std::string> expectedKeys;
    for (const std::string& row : rows_) {
        // Rows whose three characters taken from position 29 trim to 64 are TEI 64's; the script
        // must list exactly their times, in log order.
        if (textTrim(textCopy(row, 29, 3)) == "64") {
            expectedKeys.emplace_back(rowTimeKey(row));
        }
    }
    std::vector<std::string> keys;
    for (const std::string& line : outputLines("tei.awk")) {
        keys.emplace_back(resultLineTimeKey(line));
    }
    EXPECT_EQ(keys, expectedKeys);
}

TEST_F(SampleScripts, LayerTwoErrorsIncludeEveryFlaggedFrame) {
    std::set<std::string> reported;
    for (const std::string& line : outputLines("layer2_errors.awk")) {
        reported.emplace(resultLineTimeKey(line));
    }
    // Each of these times must be reported, and the first call set-up's time must not.
    for (const std::string time :
         {"12:05:40.210", "12:05:40.224", "12:07:02.003", "12:07:02.016", "12:09:07.613"}) {
        EXPECT_TRUE(reported.contains(time)) << time;
    }
    EXPECT_FALSE(reported.contains("12:03:44.125"));
}

}  // namespace
}  // namespace veltrace
