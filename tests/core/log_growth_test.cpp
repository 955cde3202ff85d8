#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "log/index/log_index.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

// Everything the viewer reads of a log: its index, its rows and its messages' content.
struct Reading {
    std::vector<std::uint64_t> entries;
    std::vector<std::string> rows;
    std::vector<std::vector<std::string>> contents;
    std::vector<std::uint32_t> days;  // on the log's time line

    bool operator==(const Reading&) const = default;
};

Reading readingOf(const LogIndex& log) {
    Reading reading;
    for (std::size_t i = 0; i <= log.messageCount(); ++i) {
        reading.entries.push_back(log.msgIndexEntry(MessageNumber(i)).value);
    }
    for (std::size_t i = 0; i < log.messageCount(); ++i) {
        reading.rows.push_back(log.rowText(MessageNumber(i)));
        const MessageContent content = log.readMessage(MessageNumber(i));
        reading.contents.emplace_back(content.lines().begin(), content.lines().end());
        reading.days.push_back(log.dayOf(MessageNumber(i)));
    }
    return reading;
}

// The text up to its last complete line: a CR at the very end may still get its LF.
std::string completeLines(const std::string& text) {
    for (std::size_t k = text.size(); k > 0; --k) {
        const char c = text[k - 1];
        if (c == '\n' || (c == '\r' && k < text.size())) {
            return text.substr(0, k);
        }
    }
    return "";
}

class LogGrowthTest : public ::testing::Test {
protected:
    void append(std::string_view bytes) {
        std::ofstream(path_, std::ios::binary | std::ios::app)
            .write(bytes.data(), std::ssize(bytes));
        text_ += bytes;
    }
    Reading freshReading(const std::string& text) {
        return readingOf(LogIndex::load(dir_.write("fresh.log", text)));
    }

    testing::ScratchDir dir_;
    std::string text_ = "K1205 log\r\n";
    std::string path_ = dir_.write("log.txt", text_);
};

// Appended whole messages, a message written in pieces (half a line, then the rest), a last
// message that gains lines, a CR whose LF comes later and a message past midnight: after each
// step the index reads as a fresh load of the complete lines would, days included, and only the
// last message is read again.
TEST_F(LogGrowthTest, GrowthIsIndexedAsAFreshLoadWouldIndexIt) {
    LogIndex log = LogIndex::load(path_);
    const std::string steps[] = {
        "=BITM= 1\r\nframe\r\n 10:00:00.000  NT  1  0  0  A  x\r\nLAPD (=a)\r\n",
        "=BITM= 2\r\nframe\r\n 10:00:01",
        ".000  TE  2  0  0  B  x\r\nLAPD (=b)\r\n",
        "  more | of the last message\r\n  and more\r",
        "\nclosing\r\n=BITM= 3\r\n",
        "frame\r\n\r\n",
        "=BITM= 4\r\nframe\r\n 10:00:04.000  NT  4  0  0  D  x\r\nLAPD (=d)\r\n=BITM= 5\r\nf\r\n 5 "
        " x\r\n",
        "=BITM= 6\r\nframe\r\n 23:59:06.000  TE  6  0  0  F  x\r\n=BITM= 7\r\nframe\r\n 00:00",
        ":07.000  TE  7  0  0  G  x\r\n",
    };
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        const std::size_t before = log.messageCount();
        append(step);
        EXPECT_EQ(log.fileChange(), LogIndex::FileChange::Grown);
        const std::size_t firstChanged = log.extend().value;
        EXPECT_GE(firstChanged + 1, before);
        EXPECT_LE(firstChanged, before);
        EXPECT_EQ(readingOf(log), freshReading(completeLines(text_)));
        EXPECT_EQ(log.fileChange(), LogIndex::FileChange::None);
    }
    EXPECT_EQ(log.messageCount(), 7u);
    EXPECT_EQ(log.dayOf(MessageNumber(5)), 0u);
    EXPECT_EQ(log.dayOf(MessageNumber(6)), 1u);
}

// A log cut short, rewritten in place at the same size, replaced by another file at its path, or
// deleted: only growth counts as growth, and rows are never read from bytes that were not
// indexed.
TEST_F(LogGrowthTest, OtherChangesAreToldFromGrowth) {
    append("=BITM= 1\r\nframe\r\n 10:00:00.000  NT  1  0  0  A  x\r\nLAPD (=a)\r\nend\r\n");
    const std::string original = text_;
    enum class Change { Truncate, RewriteInPlace, ReplaceByRename, Delete };
    const std::pair<Change, LogIndex::FileChange> cases[] = {
        {Change::Truncate, LogIndex::FileChange::Rewritten},
        {Change::RewriteInPlace, LogIndex::FileChange::Rewritten},
        {Change::ReplaceByRename, LogIndex::FileChange::Rewritten},
        {Change::Delete, LogIndex::FileChange::Gone},
    };
    for (const auto& [change, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(change));
        dir_.write("log.txt", original);
        const LogIndex log = LogIndex::load(path_);
        const std::string firstRow = log.rowText(MessageNumber(0));
        std::string foreign = original;
        std::replace(foreign.begin(), foreign.end(), '0', '9');
        switch (change) {
            case Change::Truncate:
                std::filesystem::resize_file(path_, original.size() / 2);
                break;
            case Change::RewriteInPlace: {
                std::fstream(path_, std::ios::binary | std::ios::in | std::ios::out) << foreign;
                // Written within the same clock tick as the load, the time would not tell.
                const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
                ::utimensat(AT_FDCWD, path_.c_str(), later, 0);
                break;
            }
            case Change::ReplaceByRename:
                std::filesystem::rename(dir_.write("new.txt", foreign), path_);
                break;
            case Change::Delete:
                std::filesystem::remove(path_);
                break;
        }
        EXPECT_EQ(log.fileChange(), expected);
        if (change == Change::RewriteInPlace || change == Change::Truncate) {
            EXPECT_THROW(log.rowText(MessageNumber(0)), Error);
            EXPECT_THROW(log.readMessage(MessageNumber(0)), Error);
        } else {
            // The open file still reads as it was indexed.
            EXPECT_EQ(log.rowText(MessageNumber(0)), firstRow);
            EXPECT_EQ(log.readMessage(MessageNumber(0)).lines().size(), 1u);
        }
    }
}

// Rewrites that a look at the size and time alone, or at the last bytes alone, would miss: a
// longer, different log copied over the open one, a byte changed far from the end with a later
// time stamp, and a same-size rewrite within the time stamp's tick (its time set back to the one
// seen). Each is a rewrite, and no row is read from the foreign bytes.
TEST_F(LogGrowthTest, RewritesThatLookLikeGrowthOrNothingAreRewrites) {
    for (int k = 1; k <= 12; ++k) {
        append("=BITM= " + std::to_string(k) + "\r\nframe\r\n 10:00:0" + std::to_string(k % 10) +
               ".000  NT  1  0  0  A  x\r\nLAPD (=a)\r\nend\r\n");
    }
    const std::string original = text_;
    ASSERT_GT(original.size(), 600u);
    enum class Change { LongerCopy, ByteFarFromEnd, SameSizeSameTime };
    for (const Change change :
         {Change::LongerCopy, Change::ByteFarFromEnd, Change::SameSizeSameTime}) {
        SCOPED_TRACE(static_cast<int>(change));
        dir_.write("log.txt", original);
        const LogIndex log = LogIndex::load(path_);
        struct stat seen {};
        ASSERT_EQ(::stat(path_.c_str(), &seen), 0);
        const ino_t inode = seen.st_ino;
        switch (change) {
            case Change::LongerCopy: {
                // Written over the open file (same inode): cut to nothing, then the new bytes.
                std::string longer = original;
                std::replace(longer.begin(), longer.end(), 'A', 'B');
                std::ofstream(path_, std::ios::binary | std::ios::trunc) << longer << longer;
                break;
            }
            case Change::ByteFarFromEnd: {
                std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
                file.seekp(static_cast<std::streamoff>(original.size() - 300));
                file.put('#');
                file.close();
                const timespec later[2] = {{0, UTIME_OMIT}, {seen.st_mtim.tv_sec + 5, 0}};
                ::utimensat(AT_FDCWD, path_.c_str(), later, 0);
                break;
            }
            case Change::SameSizeSameTime: {
                std::string foreign = original;
                std::replace(foreign.begin(), foreign.end(), 'A', 'Z');
                std::fstream(path_, std::ios::binary | std::ios::in | std::ios::out) << foreign;
                const timespec same[2] = {{0, UTIME_OMIT}, seen.st_mtim};
                ::utimensat(AT_FDCWD, path_.c_str(), same, 0);
                break;
            }
        }
        struct stat now {};
        ASSERT_EQ(::stat(path_.c_str(), &now), 0);
        ASSERT_EQ(now.st_ino, inode);
        EXPECT_EQ(log.fileChange(), LogIndex::FileChange::Rewritten);
        EXPECT_THROW(log.rowText(MessageNumber(change == Change::ByteFarFromEnd ? 0 : 11)),
                     FileChanged);
    }
}

// A longer log with a changed first message, copied with cp over the open one: its indexed end
// reads as before, yet it is no growth.
TEST_F(LogGrowthTest, ALongerLogChangedBeforeItsEndIsARewrite) {
    for (int k = 1; k <= 12; ++k) {
        append("=BITM= " + std::to_string(k) + "\r\nframe\r\n 10:00:0" + std::to_string(k % 10) +
               ".000  NT  1  0  0  A  x\r\nLAPD (=a)\r\nend\r\n");
    }
    LogIndex log = LogIndex::load(path_);
    std::string other = text_;
    other[other.find("  A  ") + 2] = 'B';
    other += "=BITM= 13\r\nframe\r\n 10:00:13.000  NT  1  0  0  A  x\r\n";
    const std::string otherPath = dir_.write("other.log", other);
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    ASSERT_EQ(std::system(("cp '" + otherPath + "' '" + path_ + "'").c_str()), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(log.fileChange(), LogIndex::FileChange::Rewritten);
    EXPECT_THROW(log.rowText(MessageNumber(0)), FileChanged);
}

// An extension that fails part way, here cancelled after its first block, leaves the index
// as it was; the next one takes the growth whole.
TEST_F(LogGrowthTest, AFailedExtensionLeavesTheIndexAsItWas) {
    append("=BITM= 1\r\nframe\r\n 10:00:00.000  NT  1  0  0  A  x\r\nLAPD (=a)\r\n");
    LogIndex log = LogIndex::load(path_);
    const Reading before = readingOf(log);
    const std::uint64_t lines = log.lineCount();
    const std::uint64_t textEnd = log.textEnd().value;
    std::string growth = "  more | of the first message\r\n";
    for (int k = 2; k < 2000; ++k) {
        growth +=
            "=BITM= " + std::to_string(k) + "\r\nframe\r\n 10:00:01.000  TE  2  0  0  B  x\r\n";
    }
    append(growth);
    EXPECT_THROW(log.extend([](std::uint64_t, std::uint64_t) { return false; }), LoadCancelled);
    EXPECT_EQ(readingOf(log), before);
    EXPECT_EQ(log.lineCount(), lines);
    EXPECT_EQ(log.textEnd().value, textEnd);
    EXPECT_EQ(log.fileChange(), LogIndex::FileChange::Grown);

    EXPECT_EQ(log.extend(), MessageNumber(0));
    EXPECT_EQ(readingOf(log), freshReading(text_));
}

// A file that grows while it is read is indexed as far as it reached when it was opened, so the
// command line tool prints a consistent prefix; the viewer takes the rest as growth.
TEST_F(LogGrowthTest, ALoadIndexesWhatWasThereWhenItStarted) {
    append("=BITM= 1\r\nframe\r\n 10:00:00.000  NT  1  0  0  A  x\r\nLAPD (=a)\r\n");
    const std::string atOpen = text_;
    bool appended = false;
    LogIndex log =
        LogIndex::load(path_,
                       [&](std::uint64_t, std::uint64_t) {
                           if (!appended) {
                               append("=BITM= 2\r\nframe\r\n 10:00:01.000  TE  2  0  0  B  x\r\n");
                               appended = true;
                           }
                           return true;
                       },
                       {}, {16, 2, nullptr});
    ASSERT_TRUE(appended);
    EXPECT_EQ(readingOf(log), freshReading(atOpen));

    // What came during the load is the next growth.
    EXPECT_EQ(log.fileChange(), LogIndex::FileChange::Grown);
    EXPECT_EQ(log.extend(), MessageNumber(0));
    EXPECT_EQ(readingOf(log), freshReading(text_));
}

// A log cut short while its rows are read: the rows are those of what was read, as its index
// is, and the load does not fail.
TEST_F(LogGrowthTest, ALogCutShortWhileItsRowsAreReadGivesTheRowsOfWhatWasRead) {
    for (int i = 0; i < 6; ++i) {
        append("=BITM= " + std::to_string(i) + "\r\nframe\r\n 10:00:0" + std::to_string(i) +
               ".000  NT  1  0  0  LAPD  RR  x\r\nLAPD (=a)\r\n");
    }
    const std::size_t cutAt = text_.find(" 10:00:02") + 5;
    std::vector<std::string> rows;
    bool cut = false;
    const LogIndex log = LogIndex::load(
        path_,
        [&](std::uint64_t, std::uint64_t) {
            if (!cut) {
                std::filesystem::resize_file(path_, cutAt);
                cut = true;
            }
            return true;
        },
        [&](MessageNumber message, const SummaryRow& row) {
            EXPECT_EQ(message.value, rows.size());
            rows.emplace_back(row.data(), row.size());
        },
        {16, 1, nullptr});
    ASSERT_TRUE(cut);
    ASSERT_EQ(rows.size(), log.messageCount());
    ASSERT_GE(rows.size(), 2u);
    EXPECT_LE(rows.size(), 3u);
    EXPECT_TRUE(rows[0].starts_with("10:00:00.000      NT"));
    EXPECT_TRUE(rows[1].starts_with("10:00:01.000      NT"));
}

}  // namespace
}  // namespace veltrace
