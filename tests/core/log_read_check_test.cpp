/*
 * Checks readLogUnchanged, which runs a given read of a log and then judges whether the file
 * changed meanwhile. Each case alters the file from LogIndex::load's first progress report, so the
 * change falls while blocks remain to be read. Only an untouched or appended file lets the read's
 * result through; every other case must throw FileChanged naming the path. A log that cannot be
 * opened surfaces as the read's own FileOpenError, with path and reason.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "log/index/log_read_check.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

// A header line and then count four-line messages; the party letter heads the sender column, so
// appended messages differ from the originals.
std::string messages(int count, char party) {
    std::string text = "K1205 log\r\n";
    for (int i = 0; i < count; ++i) {
        text += "=BITM= " + std::to_string(i) + "\r\n\r\n 10:00:00.000  " + party +
                "E  64  0  3  LAPD  RR  x\r\nLAPD (=Layer 2) frame\r\n";
    }
    return text;
}

// The log is changed after its first block is read, while the rest is still to come; the read
// is accepted only when the file was left as it was or only grew.
TEST(LogReadCheck, ALogChangedWhileItIsReadFailsTheRead) {
    struct Case {
        const char* change;
        std::function<void(const std::string& path, testing::ScratchDir& dir)> make;
        bool accepted;
    };
    const std::string text = messages(200, 'T');
    const Case cases[] = {
        {"none", [](const std::string&, testing::ScratchDir&) {}, true},
        {"appended",
         [](const std::string& path, testing::ScratchDir&) {
             std::ofstream(path, std::ios::binary | std::ios::app) << messages(3, 'N');
         },
         true},
        {"cut short",
         [&](const std::string& path, testing::ScratchDir&) {
             std::filesystem::resize_file(path, text.size() / 2);
         },
         false},
        {"overwritten in place",
         [&](const std::string& path, testing::ScratchDir&) {
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(static_cast<std::streamoff>(text.size() / 2));
             // Same size, two bytes different: only the time stamp set earlier lets this write
             // show.
             file << "XX";
         },
         false},
        {"rewritten longer",
         [](const std::string& path, testing::ScratchDir&) {
             // The file ends up longer, as after an append, but from a rewrite, so growth alone
             // does not pass.
             std::ofstream(path, std::ios::binary | std::ios::trunc) << messages(300, 'N');
         },
         false},
        {"replaced",
         [&](const std::string& path, testing::ScratchDir& dir) {
             // Identical text under the same path, but another file takes its place; this too is
             // rejected.
             std::filesystem::rename(dir.write("other.log", text), path);
         },
         false},
        {"deleted",
         [](const std::string& path, testing::ScratchDir&) { std::filesystem::remove(path); },
         false},
    };
    for (const Case& c : cases) {
        // A fresh directory per case, so a replaced or deleted log does not carry over to the next
        // one.
        testing::ScratchDir dir;
        const std::string path = dir.write("log.txt", text);
        // Written a while ago, as a log is: a write now shows in its time stamp.
        const timespec earlier[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), earlier, 0), 0);
        bool changed = false;
        auto read = [&] {
            return LogIndex::load(path,
                                  [&](std::uint64_t done, std::uint64_t total) {
                                      // The flag makes the change happen once, at the first
                                      // report; EXPECT_LT checks that this report comes before the
                                      // whole file is read.
                                      if (!changed) {
                                          EXPECT_LT(done, total) << c.change;
                                          c.make(path, dir);
                                          changed = true;
                                      }
                                      return true;
                                  },
                                  {}, {4096, 1, nullptr});
        };
        if (c.accepted) {
            // The three appended messages are not among those counted: 200 come back.
            EXPECT_EQ(readLogUnchanged(path, read).messageCount(), 200u) << c.change;
        } else {
            try {
                readLogUnchanged(path, read);
                ADD_FAILURE() << c.change << " was not noticed";
            } catch (const FileChanged& error) {
                EXPECT_EQ(error.what(), path + " changed while it was read") << c.change;
            }
        }
        // Makes sure no case passes just because no progress report ever ran.
        EXPECT_TRUE(changed) << c.change;
    }
}

// A log that cannot be opened is the read's own failure, with its reason.
TEST(LogReadCheck, ALogThatCannotBeOpenedFailsWithTheReadsError) {
    testing::ScratchDir dir;
    const std::string missing = dir.path() + "/missing.log";
    try {
        readLogUnchanged(missing, [&] { return LogIndex::load(missing); });
        ADD_FAILURE() << "a missing log was read";
    } catch (const FileOpenError& error) {
        EXPECT_EQ(error.path(), missing);
        // reason() carries the system's text for the failed open.
        EXPECT_EQ(error.reason(), "No such file or directory");
    }
}

}  // namespace
}  // namespace veltrace
