/*
 * Tests the veltrace-cli commands rows, index, show, link and find, and how the program reports
 * unreadable logs, logs changed while read, and usage errors. The CliTest fixture owns a
 * ScratchDir and, on construction, writes a two-message K1205-style log into it. Each test runs
 * the program through runCli and compares status, standard output and the captured error text.
 * runChangingMidway runs the program like runCli but stops after the first output byte so a test
 * can alter the log while the program is still reading it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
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

    // dir_ is declared before log_, so it is constructed first and exists when log_'s initializer
    // writes into it; swapping the two declarations would write into a directory not yet made.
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
    // Each row is 131 characters plus a line feed, so two messages give 264 bytes and the second
    // row starts at offset 132.
    ASSERT_EQ(run.out.size(), 2 * 132u);
    EXPECT_EQ(run.out.substr(0, 45), "10:00:00.000      NT        64  LAPD       I ");
    EXPECT_EQ(run.out[131], '\n');
    EXPECT_EQ(run.out.substr(132, 12), "10:00:01.000");
    EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, IndexListsMarkerLinesAndTheEndSentinel) {
    // index numbers lines from zero: the markers sit on the log's second and eleventh lines,
    // printed 1 and 10, and the sentinel is the line count, 15; an empty file has no markers and a
    // count of 0.
    EXPECT_EQ(cli({"index", log_}).out, "1\n10\n15\n");
    EXPECT_EQ(cli({"index", dir_.write("empty.log", "")}).out, "0\n");
}

TEST_F(CliTest, ShowPrintsThePanesAsJsonWithLatin1AsUtf8) {
    const CliRun run = cli({"show", log_, "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out.back(), '\n');
    // The JSON is printed as a single line ending in a line feed, with the top key first.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);  // one line
    const auto panes = nlohmann::json::parse(run.out);
    EXPECT_EQ(panes["top"], nlohmann::json({"LAPD (=Layer 2) frame", "  SAPI    | 0"}));
    EXPECT_EQ(panes["middle"], nlohmann::json({"Q.931 (=Layer 3) message"}));
    // The log's Latin-1 bytes come back as the characters the JSON escapes name.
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
    // Plain find is case-sensitive and matches only message lines: neither the K1205 header nor
    // the hidden line is found, and `--` ends the options so the last `--` is the pattern.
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

// A terminal sends what is typed as UTF-8; the log holds Latin-1.
TEST_F(CliTest, PatternsAreTakenAsTheUserTypedThem) {
    const std::string degreesUtf8 =
        "\xc2\xb0"
        "C";
    const std::string degreesLatin1 =
        "\xb0"
        "C";
    // Without --bytes a UTF-8 pattern is turned into Latin-1 before matching, and a pattern that
    // is not valid UTF-8 is used as its raw bytes; --bytes always takes raw bytes, so the UTF-8
    // form then finds nothing.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"find", VELTRACE_SAMPLE_LOG, "21" + degreesUtf8}, "1\n"},
        {{"find", log_, degreesUtf8}, "1\n"},
        {{"find", "--ignore-case", log_, "CAF\xc3\x89"}, "1\n"},
        {{"find", "--regex", log_, "caf[\xc3\xa9x]$"}, "1\n"},
        {{"find", "--query", log_, "\"(RL) " + degreesUtf8 + "\" OR msg:RR"}, "1\n2\n"},
        // Not UTF-8: the Latin-1 bytes as they are.
        {{"find", log_, degreesLatin1}, "1\n"},
        {{"find", log_, "caf\xe9"}, "1\n"},
        {{"find", "--bytes", log_, degreesUtf8}, ""},
        {{"find", "--bytes", log_, degreesLatin1}, "1\n"},
        {{"find", "--query", "--bytes", log_, degreesUtf8}, ""},
        {{"stats", "--query", degreesUtf8, log_}, "messages\t\t1\n"},
        {{"stats", "--bytes", "--query", degreesUtf8, log_}, "messages\t\t0\n"},
    };
    for (const auto& [args, out] : cases) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 0) << args.back() << run.err;
        // stats prints its value counts before the messages line, so only the end of its output is
        // compared.
        if (args[0] == "stats") {
            EXPECT_TRUE(run.out.ends_with(out)) << args.back() << run.out;
        } else {
            EXPECT_EQ(run.out, out) << args.back();
        }
    }
    // find --messages writes message 1 with its Latin-1 bytes unchanged and leaves message 2 out.
    const CliRun messages = cli({"find", "--messages", log_, degreesUtf8});
    EXPECT_EQ(messages.status, 0) << messages.err;
    EXPECT_NE(messages.out.find(degreesLatin1), std::string::npos) << messages.out;
    EXPECT_EQ(messages.out.find("=BITM= 2"), std::string::npos) << messages.out;

    const std::string euro = "\xe2\x82\xac";
    // A character with no Latin-1 form is refused with status 1 and no output, whichever of the
    // four search forms carries it.
    const std::string refusal = "veltrace-cli: \"5 " + euro +
                                "\" cannot be searched for: the character \"" + euro +
                                "\" does not occur in K1205 logs, which hold Latin-1 text only.\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"find", log_, "5 " + euro},
          {"find", "--messages", "--regex", log_, "5 " + euro},
          {"find", "--query", log_, "5 " + euro},
          {"stats", "--query", "5 " + euro, log_}}) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 1) << args[1];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, refusal);
    }
}

// Runs the command and calls change once the command has written its first output and waits
// for it to be taken: the command is then in the middle of reading its log.
CliRun runChangingMidway(const std::vector<std::string>& args, const std::string& errPath,
                         const std::function<void()>& change) {
    std::string command = testing::shellQuoted(VELTRACE_CLI_PATH);
    for (const auto& arg : args) {
        command.append(" ").append(testing::shellQuoted(arg));
    }
    command += " 2>" + testing::shellQuoted(errPath);
    CliRun run{};
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    // Reading just one byte leaves the rest in the pipe; if the command prints nothing, change is
    // never called.
    if (std::fread(buffer, 1, 1, pipe) == 1) {
        run.out.push_back(buffer[0]);
        change();
    }
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.out.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ostringstream err;
    err << std::ifstream(errPath).rdbuf();
    run.err = err.str();
    return run;
}

// rows writes as it reads: a log changed meanwhile is an error, not rows of two files.
TEST_F(CliTest, ALogChangedWhileItsRowsAreWrittenIsAnError) {
    auto log = [](int count, const char* party) {
        std::string text = "K1205 header\r\n";
        for (int i = 0; i < count; ++i) {
            text += "=BITM= " + std::to_string(i) + "\r\n\r\n 10:00:00.000  " + party +
                    "  64  0  3  LAPD  RR  x\r\n";
        }
        return text;
    };
    // Far more rows than the program's output buffer and the pipe hold together.
    const std::string text = log(40000, "TE");
    const std::string original = dir_.write("original.log", text);
    const std::string expectedRows = cli({"rows", original}).out;
    // 4 << 20 bytes is 4 MiB, the bound this test takes for the writer to block well before it has
    // read the whole log.
    ASSERT_GT(expectedRows.size(), std::size_t{4} << 20);
    struct Case {
        const char* change;
        std::function<void(const std::string& path)> make;
        bool accepted;
    };
    // Only appending leaves the bytes already read unchanged, and it is accepted with output equal
    // to the original's rows, so the appended messages are not printed; cutting, overwriting or
    // replacing must fail with status 1.
    const Case cases[] = {
        {"appended",
         [&](const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::app) << log(10, "NT");
         },
         true},
        {"cut short",
         [&](const std::string& path) { std::filesystem::resize_file(path, text.size() / 2); },
         false},
        {"overwritten in place",
         [&](const std::string& path) {
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(static_cast<std::streamoff>(text.size() * 3 / 4));
             file << "=BITM= 9\r\n\r\n 11:00:00.000  NT";
         },
         false},
        {"replaced by a copy of a longer log",
         [&](const std::string& path) {
             std::filesystem::copy_file(dir_.write("longer.log", log(50000, "NT")), path,
                                        std::filesystem::copy_options::overwrite_existing);
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh file with the same text at the same path.
        const std::string path = dir_.write("changing.log", text);
        // Written a while ago, as a log is: a write now shows in its time stamp.
        const timespec earlier[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), earlier, 0), 0);
        const CliRun run =
            runChangingMidway({"rows", path}, dir_.path() + "/stderr.txt", [&] { c.make(path); });
        if (c.accepted) {
            EXPECT_EQ(run.status, 0) << c.change << run.err;
            EXPECT_TRUE(run.out == expectedRows) << c.change;
        } else {
            EXPECT_EQ(run.status, 1) << c.change;
            EXPECT_EQ(run.err, "veltrace-cli: " + path + " changed while it was read\n")
                << c.change;
        }
    }
}

// The reason a log cannot be read is told in the system's words, whichever command reads it.
TEST_F(CliTest, ALogThatCannotBeOpenedIsReportedWithItsReason) {
    const std::string unreadable = dir_.write("unreadable.log", "K1205 header\n");
    ::chmod(unreadable.c_str(), 0);
    // A superuser reads any file; the kernel's memory file of a process reads nothing at 0.
    const bool superuser = ::geteuid() == 0;
    const std::pair<std::string, std::string> cases[] = {
        {dir_.path() + "/missing.log", "No such file or directory"},
        {dir_.path(), "Is a directory"},
        {superuser ? "/proc/self/mem" : unreadable,
         superuser ? "Input/output error" : "Permission denied"},
        {"/dev/null", "Not a regular file"},
    };
    // Each path is tried with all seven log-reading commands, and each must print the same
    // one-line message with the system's wording of the reason.
    for (const auto& [path, reason] : cases) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"rows", path},
                                                     {"index", path},
                                                     {"show", path, "1"},
                                                     {"find", path, "x"},
                                                     {"find", "--query", path, "x"},
                                                     {"stats", path},
                                                     {"flow", path, "1", "1"}}) {
            const CliRun run = cli(args);
            EXPECT_EQ(run.status, 1) << args[0] << " " << path;
            EXPECT_EQ(run.err, "veltrace-cli: cannot open '" + path + "': " + reason + "\n")
                << args[0];
        }
    }
}

TEST_F(CliTest, FailuresAndUsage) {
    const std::string missing = dir_.path() + "/missing.log";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errStart;
    };
    // Status 1 marks a failure while doing the work; status 2 marks a malformed command line, such
    // as a message number that is not one, a missing or extra operand, or an unknown option or
    // command.
    const Case cases[] = {
        {{"show", log_, "3"}, 1, "veltrace-cli: Message 3 is out of range: the log has 2"},
        {{"show", log_, "0"}, 1, "veltrace-cli: Message 0 is out of range"},
        {{"show", log_, "abc"}, 2, "veltrace-cli: abc is not a message number\n"},
        {{"show", log_, "-1"}, 2, "veltrace-cli: -1 is not a message number\n"},
        {{"rows", "/proc/self/status"},
         1,
         "veltrace-cli: File /proc/self/status cannot be read as a log: it tells no size\n"},
        {{"link", log_, missing}, 1, "veltrace-cli: cannot open '" + missing + "'"},
        {{}, 2, "Usage: veltrace-cli"},
        {{"rows"}, 2, "Usage: veltrace-cli"},
        {{"show", log_}, 2, "Usage: veltrace-cli"},
        {{"frobnicate", log_}, 2, "Usage: veltrace-cli"},
        {{"find", log_}, 2, "Usage: veltrace-cli"},
        {{"find", "--word", log_, "x"}, 2, "Usage: veltrace-cli"},
        {{"find", log_, "x", "y"}, 2, "Usage: veltrace-cli"},
        {{"find", missing, "x"}, 1, "veltrace-cli: cannot open '" + missing + "'"},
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
    // The nested quantifier over 40 a's followed by b is expected to hit the matcher's limit,
    // reported with the log line, 5 when counting from 1, and its message number.
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.errStart;
        // Only the start of the error text is fixed, while a status-1 error must also be exactly
        // one line.
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
        if (c.status == 1) {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        }
    }
    // --help exits 0 and prints the usage on standard output, which must name each command form
    // and the -- separator.
    const CliRun help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command :
         {"rows LOG", "index LOG", "show LOG N", "link LOG RESULTS",
          "find [--ignore-case] [--regex] [--bytes] LOG PATTERN", "\n  --  "}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
}

}  // namespace
}  // namespace veltrace
