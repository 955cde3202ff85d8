#pragma once

#include <sys/stat.h>

#include <string>

#include "common/unique_fd.h"
#include "log/index/log_index.h"

namespace veltrace {

// Tells whether a log read from start to end by one command was one file throughout: the same
// file at its path, none of its bytes changed and none cut off. Bytes appended meanwhile do
// not count: the read took the log as far as it reached when it was opened. Made before the
// log is opened.
class LogReadCheck {
public:
    explicit LogReadCheck(std::string path);

    // Fails with FileChanged "LOG changed while it was read" unless log, as read, is the file
    // this check saw at its start and the file is unchanged since.
    void check(const LogIndex& log) const;
    [[noreturn]] void fail() const;

private:
    std::string path_;
    UniqueFd file_;
    struct stat before_ {};
    std::string tail_;  // the file's last bytes at the start
};

// Runs read, which reads the log at path and returns its index, and checks the log after it;
// a change that the read met itself fails the same way.
template <class Read>
LogIndex readLogUnchanged(const std::string& path, Read read) {
    const LogReadCheck check(path);
    try {
        LogIndex log = read();
        check.check(log);
        return log;
    } catch (const FileChanged&) {
        check.fail();
    }
}

}  // namespace veltrace
