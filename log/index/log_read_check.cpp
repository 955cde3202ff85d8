#include "log/index/log_read_check.h"

#include <fcntl.h>

#include <algorithm>

#include "common/file_io.h"

namespace veltrace {

namespace {

// Enough of the last bytes to tell a file rewritten longer from one that grew.
constexpr std::size_t kTailSize = 4096;

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

LogReadCheck::LogReadCheck(std::string path)
    : path_(std::move(path)), file_(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    // A file that cannot be opened is the read's own error to report.
    if (!file_ || ::fstat(file_.get(), &before_) != 0 || !S_ISREG(before_.st_mode)) {
        file_ = UniqueFd();
        return;
    }
    const auto size = static_cast<std::uint64_t>(before_.st_size);
    tail_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kTailSize)));
    const ssize_t got = readAt(file_.get(), tail_.data(), tail_.size(), size - tail_.size());
    tail_.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
}

void LogReadCheck::check(const LogIndex& log) const {
    struct stat atPath {};
    struct stat now {};
    if (!file_ || !log.isOpenFile(before_) || ::stat(path_.c_str(), &atPath) != 0 ||
        atPath.st_dev != before_.st_dev || atPath.st_ino != before_.st_ino ||
        ::fstat(file_.get(), &now) != 0 || now.st_size < before_.st_size) {
        fail();
    }
    // Written without growing: in place.
    if (now.st_size == before_.st_size && !sameTime(now.st_mtim, before_.st_mtim)) {
        fail();
    }
    std::string tail(tail_.size(), '\0');
    const auto tailStart = static_cast<std::uint64_t>(before_.st_size) - tail_.size();
    if (readAt(file_.get(), tail.data(), tail.size(), tailStart) !=
            static_cast<ssize_t>(tail.size()) ||
        tail != tail_) {
        fail();
    }
}

void LogReadCheck::fail() const {
    throw FileChanged(formatText("%s changed while it was read", path_));
}

}  // namespace veltrace
