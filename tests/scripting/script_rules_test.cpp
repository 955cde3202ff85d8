/*
 * Checks the script runner's helpers and its locks: how a gawk batch line quotes names, that the
 * shell runs nothing but gawk whatever the names hold, that a run lock has one holder at a time
 * and several are taken all or none, and how proposed script names, entered names, new script
 * text, result file names and failure messages are formed. Each test that touches the disk works
 * in a folder under the system temporary directory named after the process id and removes it at
 * the end.
 */
#include "scripting/script_rules.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "scripting/run_lock.h"

namespace veltrace {
namespace {

namespace fs = std::filesystem;

TEST(BatchLine, QuotesEveryNameAndEndsWithLf) {
    EXPECT_EQ(batchFileText("calls.awk", "/logs/trace.log", "/tmp/veltrace-0/temp_awk.txt"),
              "gawk -f './calls.awk' '/logs/trace.log'  >  '/tmp/veltrace-0/temp_awk.txt'\n");
    // Each name sits in single quotes and an embedded quote becomes '\'' (close, escaped quote,
    // reopen), so it's.awk stays one word; the ./ prefix keeps a name such as -v.awk from being
    // read by gawk as an option.
    EXPECT_EQ(batchLine("it's.awk", "Label1", "o"), "gawk -f './it'\\''s.awk' 'Label1'  >  'o'");
    EXPECT_EQ(batchLine("-v.awk", "l", "o"), "gawk -f './-v.awk' 'l'  >  'o'");
}

// The batch file is run by the shell: whatever the names hold, each must reach gawk as one
// file name and nothing else may run.
TEST(BatchLine, ShellRunsOnlyGawkWhateverTheNamesHold) {
    const fs::path folder =
        fs::temp_directory_path() / ("veltrace-batch-" + std::to_string(::getpid()));
    // Cleared first so that no file left under the same pid can be mistaken for one planted by a
    // name below.
    fs::remove_all(folder);
    fs::create_directories(folder / "sub dir");
    const std::vector<std::string> hostileNames = {
        "with space.log",
        "it's.log",
        "$(touch ran1).log",
        "a;touch ran2;.log",
        "`touch ran3`.log",
        "\"quoted\" '' \\ $HOME.log",
        "end\\",
    };
    for (const std::string& name : hostileNames) {
        SCOPED_TRACE(name);
        const std::string log = (folder / "sub dir" / name).string();
        // The script and output names carry the same text as the log name, so every quoted slot of
        // the line is tried at once.
        const std::string script = "count " + name + ".awk";
        const std::string output = (folder / ("out " + name)).string();
        writeWholeFile(log, "one\ntwo\n");
        writeWholeFile((folder / script).string(), "END { print NR, FILENAME }\n");
        writeWholeFile((folder / kBatchFileName).string(), batchFileText(script, log, output));

        // The child moves into the folder because the batch line names the script relatively as
        // ./name; if the move or exec fails it exits with 127, which the status check below
        // reports.
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(folder.c_str()) == 0) {
                ::execl("/bin/sh", "sh", kBatchFileName, static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // "2" and the full log path show that gawk read the log as a single file of two records
        // under its exact name.
        EXPECT_EQ(readWholeFile(output), "2 " + log + "\n");
    }
    // Any command split out of a name would have created one of these files in the child's working
    // folder; the sub folder is checked as well.
    for (const char* planted : {"ran1", "ran2", "ran3"}) {
        EXPECT_FALSE(fs::exists(folder / planted)) << planted;
        EXPECT_FALSE(fs::exists(folder / "sub dir" / planted)) << planted;
    }
    fs::remove_all(folder);
}

// Two runs on one lock, as two copies of the program would take it (each opens it anew): the
// second is refused while the first holds it, for a lock file as for the script folder.
TEST(RunLock, OneRunAtATime) {
    const fs::path folder =
        fs::temp_directory_path() / ("veltrace-lock-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const fs::path& path : {folder / "temp_awk.lock", folder}) {
        SCOPED_TRACE(path.string());
        RunLock first(path.string());
        RunLock second(path.string());
        EXPECT_TRUE(first.tryTake());
        EXPECT_FALSE(second.tryTake());
        first.release();
        EXPECT_TRUE(second.tryTake());
        // The lock follows its holder: the first object, though it held the lock before, is now
        // refused like any other.
        EXPECT_FALSE(first.tryTake());
    }
    fs::remove_all(folder);
}

// A run that cannot have both locks holds neither, so that another run that needs them can go on.
TEST(RunLock, BothLocksOrNone) {
    const fs::path folder =
        fs::temp_directory_path() / ("veltrace-locks-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string batch = folder.string();
    const std::string output = (folder / "temp_awk.lock").string();
    RunLock batchLock(batch);
    RunLock outputLock(output);
    RunLock otherCopysOutputLock(output);
    ASSERT_TRUE(otherCopysOutputLock.tryTake());
    // The batch lock is free but the output lock is held elsewhere, so the pair must fail as a
    // whole.
    EXPECT_FALSE(tryTakeAll({&batchLock, &outputLock}));
    RunLock otherCopysBatchLock(batch);
    // Succeeds only because the failed attempt did not keep the batch lock it could have taken.
    EXPECT_TRUE(otherCopysBatchLock.tryTake());
    otherCopysBatchLock.release();

    otherCopysOutputLock.release();
    EXPECT_TRUE(tryTakeAll({&batchLock, &outputLock}));
    EXPECT_FALSE(otherCopysBatchLock.tryTake());
    EXPECT_FALSE(otherCopysOutputLock.tryTake());
    fs::remove_all(folder);
}

// From the cases: a listed name blocks n when it contains script<n>.awk anywhere, matched case by
// case ("myscript1.awk" blocks 1, "Script1.awk" does not); when 1 to 99 are all blocked the
// proposal stays script99.awk.
TEST(ProposedScriptName, FirstNumberNotFoundInTheListedNames) {
    std::vector<std::string> allTaken;
    for (int n = 1; n <= 99; ++n) {
        allTaken.push_back("script" + std::to_string(n) + ".awk");
    }
    const struct {
        std::vector<std::string> listed;
        std::string proposal;
    } cases[] = {
        {{}, "script1.awk"},
        {{"script1.awk", "script2.awk"}, "script3.awk"},
        {{"script2.awk"}, "script1.awk"},
        {{"Script1.awk"}, "script1.awk"},
        {{"myscript1.awk"}, "script2.awk"},
        {{"script1.awk.bak", "old_script2.awk~"}, "script3.awk"},
        {allTaken, "script99.awk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(proposedScriptName(c.listed), c.proposal) << ::testing::PrintToString(c.listed);
    }
}

// Names shorter than four characters come back unchanged; otherwise .awk is added unless the first
// ".awk" ends the name, so "a.awk.awk" (first match at index 1) gets a third, and "Test.AWK"
// counts as no match.
TEST(ScriptFileName, AppendsAwkUnlessTheFirstAwkEndsTheName) {
    const struct {
        const char* entered;
        const char* used;
    } cases[] = {
        {"test", "test.awk"},
        {"test.awk", "test.awk"},
        {"a.awk", "a.awk"},
        {"Test.AWK", "Test.AWK.awk"},
        {"x.awk.bak", "x.awk.bak.awk"},
        {"abc", "abc"},
        {"ab", "ab"},
        {"", ""},
        {".awk", ".awk"},
        {"a.awk.awk", "a.awk.awk.awk"},
        {"abcd", "abcd.awk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scriptFileName(c.entered), c.used) << c.entered;
    }
}

// Date and time are inserted as given, not parsed.
TEST(NewScriptText, CommentWithDateAndTimeThreeSpacesApartThenTwoEmptyLines) {
    EXPECT_EQ(newScriptText("17.12.26", "12:03:44"),
              "# AWK-Script, created: 17.12.26   12:03:44\n\n\n");
}

// Only the part after the last slash is kept, extension and any colon included, with
// _awkresult.txt appended.
TEST(ResultSaveName, LogFileNameKeepsItsExtension) {
    EXPECT_EQ(resultSaveName("/data/logs/trace.txt"), "trace.txt_awkresult.txt");
    EXPECT_EQ(resultSaveName("Label1"), "Label1_awkresult.txt");
    EXPECT_EQ(resultSaveName("/data/c:d.log"), "c:d.log_awkresult.txt");
}

// A nonzero exit status is named, status 0 yields "reported errors", and no status at all means a
// signal ended the run.
TEST(RunFailureText, NamesTheScriptAndHowItEnded) {
    EXPECT_EQ(runFailureText("calls.awk", 127),
              "The Awk script calls.awk ended with exit status 127.");
    EXPECT_EQ(runFailureText("calls.awk", 0), "The Awk script calls.awk reported errors.");
    EXPECT_EQ(runFailureText("a b.awk", std::nullopt),
              "The Awk script a b.awk was ended by a signal.");
}

// One trailing LF or CR LF is dropped and inner line breaks are kept.
TEST(RunFailureText, ShowsTheFirstErrorLinesAsWritten) {
    EXPECT_EQ(shownErrorOutput("a_w_k.bat: 1: gawk: not found\n"), "a_w_k.bat: 1: gawk: not found");
    EXPECT_EQ(shownErrorOutput("gawk: warning\r\n"), "gawk: warning");
    EXPECT_EQ(shownErrorOutput(""), "");
    EXPECT_EQ(
        shownErrorOutput("gawk: x.awk:1: BEGIN { x = }\ngawk: x.awk:1:              ^ here\n"),
        "gawk: x.awk:1: BEGIN { x = }\ngawk: x.awk:1:              ^ here");

    std::string manyLines;
    for (int i = 1; i <= 25; ++i) {
        manyLines += "error " + std::to_string(i) + "\n";
    }
    const std::string shown = shownErrorOutput(manyLines);
    // Beyond twenty lines only the first twenty are shown, followed by "..." on a line of its own.
    EXPECT_TRUE(shown.ends_with("error 20\n...")) << shown;
    EXPECT_EQ(shown.find("error 21"), std::string::npos);
}

}  // namespace
}  // namespace veltrace
