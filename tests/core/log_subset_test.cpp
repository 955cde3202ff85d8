/*
 * Tests that a subset of a log's messages, written by writeLogSubset or saved by saveLogSubset,
 * keeps the header bytes and each chosen message's bytes in the chosen order, so LogIndex::load on
 * the result gives the same rows and panes. Helpers build sample messages, read files back raw,
 * list a folder, and turn a message's three panes into strings through readMsgContent. Further
 * tests cover streaming in blocks of bounded size with progress reports, refusing to write over
 * the loaded log by any path that reaches its file, and leaving no file behind when a save is
 * cancelled or fails.
 */
#include "log/export/log_subset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <vector>

#include "log/index/message_panes.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

using testing::ScratchDir;

// One message of a sample log: marker, frame line, summary line and two protocol layers.
std::string message(int number, std::string_view from, std::string_view name,
                    std::string_view lineEnd = "\n") {
    // Each line carries the number, so messages with different numbers differ in their rows and
    // panes; the last line ends in two bytes above 0x7F, so the text is not plain ASCII.
    const std::string n = std::to_string(number);
    const std::vector<std::string> lines = {
        "=BITM=== Record 0000" + n + " ====",
        "          Frame " + n + "      Port S0-1",
        " 12:04:3" + n + ".006  " + std::string(from) + "  64  0  12  LAPD  I  Q.931  " +
            std::string(name) + "  ok",
        "LAPD      Q.921 data link (=command)",
        "  SAPI    | 0",
        "Q.931     DSS1 call control (=ETS 300 102)  " + std::string(name),
        "  CallRef | 01 0" + n + "      value " + n + ", Gr\xfc\xdf",
    };
    // Every line, the last included, gets lineEnd, so callers drop the final byte to get a message
    // that ends without a line end.
    std::string text;
    for (const auto& line : lines) {
        text.append(line).append(lineEnd);
    }
    return text;
}

// Binary mode gives the bytes back unchanged, CR LF pairs and bytes above 0x7F included.
std::string readFile(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

// directory_iterator gives no set order, so the names are sorted before tests compare them to
// check that no temporary or extra file stays.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Copies message i's panes into plain strings, with a fourth entry for whether the bottom pane is
// shown, so a subset message and its source in the whole log compare with one EXPECT_EQ.
std::vector<std::vector<std::string>> panesOf(const LogIndex& log, std::size_t i) {
    MessageContent content;
    const PaneTexts panes = readMsgContent(log, MessageNumber(i), content);
    std::vector<std::vector<std::string>> texts;
    for (const auto* pane : {&panes.top, &panes.middle, &panes.bottom}) {
        texts.emplace_back(pane->begin(), pane->end());
    }
    texts.push_back({panes.bottomShown ? "bottom shown" : "bottom hidden"});
    return texts;
}

// A subset, saved and opened again, shows the chosen messages in the chosen order with the rows
// and panes they had in the whole log.
TEST(LogSubset, ReopensWithTheSameRowsAndPanes) {
    // The header holds a byte above 0x7F; the last check compares the saved bytes before the first
    // marker with the original's, so the header must be copied byte for byte.
    const std::string header =
        "K1205 ISDN Protocol Tester  -  Trace export, long format\n"
        "Comment     : cabinet at 21\xb0"
        "C\n\n";
    const std::string lastWithoutLineEnd = message(4, "NT", "RELEASE");
    // Each case pairs a whole log with the message numbers to save, which may repeat and come in
    // any order; an empty list saves only the header.
    struct Case {
        const char* what;
        std::string log;
        std::vector<std::uint32_t> messages;
    };
    const Case cases[] = {
        {"a header, some messages out of order",
         header + message(1, "TE", "SETUP") + message(2, "NT", "CONNECT") +
             message(3, "TE", "DISCONNECT"),
         {2, 0}},
        // Line 0 is never a marker: it stays line 0, so the second record is the first message.
        {"no header: the first line is a record",
         message(1, "TE", "SETUP") + message(2, "NT", "CONNECT") + message(3, "TE", "RELEASE"),
         {1}},
        {"the last message without a line end, followed by another",
         header + message(1, "TE", "SETUP") +
             lastWithoutLineEnd.substr(0, lastWithoutLineEnd.size() - 1),
         {1, 0, 1}},
        {"CR LF line ends",
         header + message(1, "TE", "SETUP", "\r\n") + message(2, "NT", "ALERTING", "\r\n"),
         {1, 0}},
        {"no message chosen", header + message(1, "TE", "SETUP"), {}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        // whole.log is rewritten and loaded fresh for each case, and each save replaces part.log.
        const LogIndex log = LogIndex::load(dir.write("whole.log", c.log));
        const std::string saved = dir.path() + "/part.log";
        saveLogSubset(saved, log, c.messages);

        const LogIndex part = LogIndex::load(saved);
        // ASSERT stops on a count mismatch, since the loop below indexes part by the chosen list.
        ASSERT_EQ(part.messageCount(), c.messages.size()) << c.what;
        for (std::size_t k = 0; k < c.messages.size(); ++k) {
            EXPECT_EQ(part.rowText(MessageNumber(k)), log.rowText(MessageNumber(c.messages[k])))
                << c.what << ", row " << k;
            EXPECT_EQ(panesOf(part, k), panesOf(log, c.messages[k])) << c.what << ", " << k;
        }
        // markerOffset of message 0 is where the header ends, so in the case without a header the
        // leading record is checked here as header bytes.
        const std::string bytes = readFile(saved);
        const std::uint64_t headerEnd = log.markerOffset(MessageNumber(0)).value;
        EXPECT_EQ(bytes.substr(0, headerEnd), c.log.substr(0, headerEnd)) << c.what;
    }
}

// For order {1, 0, 1} the cut last message, written first, gains one LF because message 0's marker
// follows it, so it equals last; the final copy stays cut because nothing follows it, and head\n
// is written once, ahead of everything.
TEST(LogSubset, KeepsTheBytesAndAddsALineEndOnlyWhereAMarkerWouldFollow) {
    const std::string first = message(1, "TE", "SETUP");
    const std::string last = message(2, "NT", "CONNECT");
    const std::string cutLast = last.substr(0, last.size() - 1);
    ScratchDir dir;
    const LogIndex log = LogIndex::load(dir.write("whole.log", "head\n" + first + cutLast));

    std::string out;
    const std::vector<std::uint32_t> order = {1, 0, 1};
    writeLogSubset(log, order, [&](std::string_view bytes) { out.append(bytes); });
    EXPECT_EQ(out, "head\n" + last + first + cutLast);
}

// A big log goes through in blocks of bounded size, every byte in its place, with progress.
TEST(LogSubset, StreamsABigLogInBlocks) {
    // The log grows past three search blocks so the writer must split it; all lists every message
    // once in order, so the output must equal the input exactly.
    std::string text = "header\n";
    std::vector<std::uint32_t> all;
    while (text.size() < 3 * kSearchBlockBytes) {
        text += message(static_cast<int>(all.size() % 10), "TE", "INFORMATION");
        all.push_back(static_cast<std::uint32_t>(all.size()));
    }
    ScratchDir dir;
    const LogIndex log = LogIndex::load(dir.write("whole.log", text));
    ASSERT_EQ(log.messageCount(), all.size());

    std::string out;
    std::size_t largestBlock = 0;
    std::uint64_t lastDone = 0;
    std::uint64_t reports = 0;
    // The progress callback checks that done never goes back and that total is the whole log size,
    // and returns true to go on.
    writeLogSubset(
        log, all,
        [&](std::string_view bytes) {
            largestBlock = std::max(largestBlock, bytes.size());
            out.append(bytes);
        },
        [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_GE(done, lastDone);
            EXPECT_EQ(total, text.size());
            lastDone = done;
            ++reports;
            return true;
        });
    // Comparing with == inside EXPECT_TRUE keeps the two long strings out of a failure message.
    EXPECT_TRUE(out == text);
    EXPECT_LE(largestBlock, kSearchBlockBytes);
    // At least three progress reports are expected, and the last done must reach the full size.
    EXPECT_GE(reports, 3u);
    EXPECT_EQ(lastDone, text.size());
}

// Every target reaches the loaded log's file: the path itself, a hard link to the same file, a
// symbolic link and a path through ./; each must throw ExportTargetIsLog, the log stays byte for
// byte and the folder holds only the three names.
TEST(LogSubset, NeverWritesOverTheOpenLog) {
    ScratchDir dir;
    const std::string text = "head\n" + message(1, "TE", "SETUP") + message(2, "NT", "CONNECT");
    const std::string path = dir.write("whole.log", text);
    const LogIndex log = LogIndex::load(path);
    const std::string hardLink = dir.path() + "/hard.log";
    const std::string symbolicLink = dir.path() + "/soft.log";
    // link and symlink return 0 on success; ASSERT stops the test if the file system refuses them.
    ASSERT_EQ(::link(path.c_str(), hardLink.c_str()), 0);
    ASSERT_EQ(::symlink(path.c_str(), symbolicLink.c_str()), 0);
    const std::vector<std::uint32_t> first = {0};
    for (const std::string& target : {path, hardLink, symbolicLink, dir.path() + "/./whole.log"}) {
        EXPECT_THROW(saveLogSubset(target, log, first), ExportTargetIsLog) << target;
    }
    EXPECT_EQ(readFile(path), text);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"hard.log", "soft.log", "whole.log"}));
}

// A cancelled or failed save leaves nothing under the chosen name: an older file there stays as
// it was, and no temporary file is left behind.
TEST(LogSubset, CancelOrFailureLeavesNoFile) {
    ScratchDir dir;
    std::string text = "head\n";
    // The test relies on 2000 messages making the save call progress at least twice, so
    // cancelSecond, true on its first call and false on its second, cancels partway through.
    for (int i = 0; i < 2000; ++i) {
        text += message(i % 10, "TE", "INFORMATION");
    }
    const LogIndex log = LogIndex::load(dir.write("whole.log", text));
    std::vector<std::uint32_t> all(log.messageCount());
    std::iota(all.begin(), all.end(), 0u);
    const auto cancelSecond = [calls = 0](std::uint64_t, std::uint64_t) mutable {
        return ++calls < 2;
    };

    const std::string target = dir.path() + "/part.log";
    EXPECT_THROW(saveLogSubset(target, log, all, cancelSecond), SearchCancelled);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"whole.log"});

    // An older part.log must survive a cancelled save unchanged, so the save may not write its
    // bytes straight into the target name.
    dir.write("part.log", "older");
    EXPECT_THROW(saveLogSubset(target, log, all, cancelSecond), SearchCancelled);
    EXPECT_EQ(readFile(target), "older");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"part.log", "whole.log"}));

    // A target in a folder that does not exist throws the base Error, and nothing is created at
    // that path.
    const std::string noFolder = dir.path() + "/missing/part.log";
    EXPECT_THROW(saveLogSubset(noFolder, log, all), Error);
    EXPECT_FALSE(std::filesystem::exists(noFolder));

    // An uncancelled save of all messages over the older file replaces it with the whole log's
    // bytes.
    saveLogSubset(target, log, all);
    EXPECT_EQ(readFile(target), text);
}

}  // namespace
}  // namespace veltrace
