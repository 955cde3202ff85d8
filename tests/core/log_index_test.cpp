/*
 * Checks LogIndex::load on small text files written to a scratch directory: which marker lines
 * start messages, where each message's summary row and content lines lie, how line ends and a NUL
 * bound the text, and how loading and later reads fail. msgIndex lists each message's first line
 * and then the end sentinel, which equals the line count, so every expected vector reads as line
 * numbers of the log. The fixture rewrites one file per load. A file cut short after loading makes
 * later message and row reads throw.
 */
#include "log/index/log_index.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "log/row/time_key.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

// The end string follows every line, the last one included, so the text always ends with a line
// end; a final line end adds no empty line.
std::string joinWith(const std::vector<std::string>& lines, std::string_view end) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += end;
    }
    return text;
}

std::vector<std::uint64_t> msgIndex(const LogIndex& log) {
    std::vector<std::uint64_t> entries;
    // The bound is <= so the entry after the last message, the end sentinel, is included; a log of
    // n messages gives n + 1 values.
    for (std::size_t i = 0; i <= log.messageCount(); ++i) {
        entries.push_back(log.msgIndexEntry(MessageNumber(i)).value);
    }
    return entries;
}

std::vector<std::string> contentOf(const LogIndex& log, std::size_t i) {
    const MessageContent content = log.readMessage(MessageNumber(i));
    return {content.lines().begin(), content.lines().end()};
}

class LogIndexTest : public ::testing::Test {
protected:
    // Every call writes the same log.txt, replacing the previous call's text before loading it.
    LogIndex loadText(std::string_view text) { return LogIndex::load(dir_.write("log.txt", text)); }
    testing::ScratchDir dir_;
};

TEST_F(LogIndexTest, FilesWithoutMessagesHoldOnlyTheEndSentinel) {
    const std::pair<std::string_view, std::uint64_t> cases[] = {
        {"", 0}, {"one line", 1}, {"a\r\nb\r\nc\r\n", 3}, {"=BITM=\r\nx\r\ny\r\n", 3}};
    for (const auto& [text, lines] : cases) {
        const LogIndex log = loadText(text);
        EXPECT_EQ(log.messageCount(), 0u) << text;
        EXPECT_EQ(msgIndex(log), std::vector<std::uint64_t>{lines}) << text;
    }
}

TEST_F(LogIndexTest, MarkersFromTheSecondLineOnMakeMessagesInFileOrder) {
    const LogIndex log = loadText(joinWith(
        {"=BITM= at line 0 is no message", "=BITM= 1", "", " 10:00:00.000  NT  1  0  9  A  B  x",
         "content", "more", "xBITM", "-BITM- 7", "", " 10:00:01.000  TE  2  0  9  C  D  x"},
        "\r\n"));
    EXPECT_EQ(msgIndex(log), (std::vector<std::uint64_t>{1, 7, 10}));
    // The summary row is taken from two lines below the marker and laid out in fixed columns: the
    // leading blank goes, and each field sits at a fixed offset.
    EXPECT_EQ(log.rowText(MessageNumber(0)).substr(0, 22), "10:00:00.000      NT  ");
    EXPECT_EQ(log.rowText(MessageNumber(1)).substr(32, 14), "C          D  ");
    EXPECT_EQ(log.path(), dir_.path() + "/log.txt");
}

TEST_F(LogIndexTest, AMarkerOnOneOfTheLastTwoLinesGivesABlankRow) {
    for (const std::string_view tail : {"=BITM= last\r\n", "=BITM= next to last\r\nx"}) {
        const LogIndex log = loadText(std::string("head\r\n=BITM=\r\n\r\n 9:00  NT  1  A  x\r\n") +
                                      std::string(tail));
        ASSERT_EQ(log.messageCount(), 2u) << tail;
        // A missing summary line gives a row of kRowWidth blanks, not an error.
        EXPECT_EQ(log.rowText(MessageNumber(1)), std::string(kRowWidth, ' ')) << tail;
        EXPECT_EQ(log.msgIndexEntry(MessageNumber(2)).value, log.lineCount()) << tail;
        EXPECT_TRUE(contentOf(log, 1).empty()) << tail;
    }
}

TEST_F(LogIndexTest, ContentRunsFromThreeBelowTheMarkerToTwoAboveTheNext) {
    const LogIndex log = loadText(
        joinWith({"head", "=BITM= 1", "skip", "summary", "c1", "c2", "hidden above next marker",
                  "=BITM= 2", "s", "s", "only", "hidden last line"},
                 "\n"));
    EXPECT_EQ(contentOf(log, 0), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(contentOf(log, 1), (std::vector<std::string>{"only"}));

    const LogIndex close = loadText("h\n=BITM=1\na\nb\nc\n=BITM=2\n");
    EXPECT_TRUE(contentOf(close, 0).empty());  // next marker four lines below
}

TEST_F(LogIndexTest, TextEndsAtTheFirstNulAndMixedLineEndsCount) {
    using namespace std::string_literals;
    // A lone CR, a lone LF and CR LF each end one line, giving six lines: h, =BITM=, empty,
    // summary, c, empty. The NUL ends the text, so the marker after it is never seen.
    const LogIndex log = loadText("h\r=BITM=\n\r\n 1  NT  1  A  x\rc\n\n"s + "\0=BITM= gone\n"s);
    EXPECT_EQ(msgIndex(log), (std::vector<std::uint64_t>{1, 6}));
    EXPECT_EQ(contentOf(log, 0), (std::vector<std::string>{"c"}));
}

// Markers, summary lines and line ends that straddle the reader's chunks are found all the
// same: the log is several chunks long with lines of every length.
TEST_F(LogIndexTest, ChunkBoundariesChangeNothing) {
    std::vector<std::string> lines = {"head"};
    std::vector<std::uint64_t> expected;
    std::string filler;
    for (int i = 0; i < 9000; ++i) {
        expected.push_back(lines.size());
        const std::string number = std::to_string(i);
        lines.push_back("=BITM= " + number);
        lines.push_back("");
        lines.push_back(" " + number + "  NT  1  0  0  P  M  x");
        // Filler lengths cycle through 0 to 699, so markers, summaries and line ends land at
        // varied offsets inside the chunks.
        filler.assign(static_cast<std::size_t>((i * 37) % 700), 'f');
        lines.push_back("LAPD (=layer) " + filler);
    }
    const std::string text = joinWith(lines, "\r\n");
    // More than 3 MiB, so the text spans several chunks.
    ASSERT_GT(text.size(), 3u << 20);
    const LogIndex log = loadText(text);
    expected.push_back(lines.size());
    EXPECT_EQ(msgIndex(log), expected);
    std::size_t checked = 0;
    // Returning true keeps the walk going. checked ending equal to messageCount shows that each
    // row from message 0 on was visited once.
    log.forEachRow(MessageNumber(0), [&](MessageNumber i, const SummaryRow& row) {
        EXPECT_EQ(rowTimeKey(std::string_view(row.data(), 17)), std::to_string(i.value));
        ++checked;
        return true;
    });
    EXPECT_EQ(checked, log.messageCount());
    EXPECT_EQ(log.rowText(MessageNumber(8999)).substr(0, 4), "8999");
}

TEST_F(LogIndexTest, UnreadableFilesFailWithTheFileError) {
    const std::string missing = dir_.path() + "/missing.log";
    const std::string pipe = dir_.path() + "/pipe.log";  // would block an ordinary open
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A missing file, a directory and a FIFO all fail at open with the same message naming the
    // path.
    for (const std::string& path : {missing, dir_.path(), pipe}) {
        try {
            LogIndex::load(path);
            // FAIL() returns from the test body, so a load that succeeds ends the test here.
            FAIL() << path;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), "Datei " + path + " kann nicht geöffnet werden");
        }
    }
}

TEST_F(LogIndexTest, ProgressCanCancelTheLoad) {
    const std::string path = dir_.write("big.log", std::string(3u << 20, 'x'));
    std::uint64_t lastSeen = 0;
    // The callback gets bytes read and the file size. Returning false stops the load with
    // LoadCancelled, here at the first report at or past half of the 3 MiB.
    EXPECT_THROW(LogIndex::load(path,
                                [&](std::uint64_t read, std::uint64_t total) {
                                    EXPECT_EQ(total, 3u << 20);
                                    lastSeen = read;
                                    return read < total / 2;
                                }),
                 LoadCancelled);
    // lastSeen above zero and below the size shows progress was reported before the end, and the
    // load stopped short of it.
    EXPECT_GT(lastSeen, 0u);
    EXPECT_LT(lastSeen, 3u << 20);
}

TEST_F(LogIndexTest, AFileChangedAfterLoadingIsReportedNotMisread) {
    const std::string text = joinWith({"h", "=BITM= 1", "", " 1  NT  1  A  x", "c1", "c2",
                                       "=BITM= 2", "", " 2  NT  1  A  x", "c3", "end"},
                                      "\n");
    const std::string path = dir_.write("log.txt", text);
    const LogIndex log = LogIndex::load(path);
    // Truncates the file to half its bytes while the loaded index still describes the whole text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
    const std::string changed =
        "The file " + path + " has changed since it was opened; open it again.";
    // Both messages raise the same message, not only message 1, whose lines were cut off.
    for (const std::size_t i : {0u, 1u}) {
        try {
            log.readMessage(MessageNumber(i));
            FAIL() << "message " << i;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), changed);
        }
    }
    // Asking for a row after the change throws an Error as well.
    EXPECT_THROW(log.rowText(MessageNumber(1)), Error);
}

}  // namespace
}  // namespace veltrace
