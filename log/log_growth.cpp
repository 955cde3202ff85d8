// A log that changes while it is open: growth is indexed from where the index ends, any other
// change is told apart from it, and rows are never read from bytes that were not indexed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "common/aligned_read_buffer.h"
#include "common/file_io.h"
#include "log/index_stitcher.h"
#include "log/log_index.h"

namespace veltrace {

namespace {

// Enough of the last indexed bytes to tell an appended file from a rewritten one.
constexpr std::size_t kTailSize = 256;
constexpr std::size_t kLineEndSearch = std::size_t{1} << 16;

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

void LogIndex::indexedUpTo(std::uint64_t end, const struct stat& info) {
    indexedEnd_ = end;
    const std::uint64_t from = end - std::min<std::uint64_t>(end, kTailSize);
    tail_.resize(static_cast<std::size_t>(end - from));
    if (readAt(file_.get(), tail_.data(), tail_.size(), from) !=
        static_cast<ssize_t>(tail_.size())) {
        throw Error(fileOpenErrorText(path_));
    }
    seenSize_ = info.st_size;
    seenMtime_ = info.st_mtim;
    verifiedSize_ = info.st_size;
    verifiedMtime_ = info.st_mtim;
}

bool LogIndex::tailUnchanged() const {
    std::string now(tail_.size(), '\0');
    return readAt(file_.get(), now.data(), now.size(), indexedEnd_ - tail_.size()) ==
               static_cast<ssize_t>(now.size()) &&
           now == tail_;
}

void LogIndex::checkUnchanged() const {
    struct stat info {};
    if (::fstat(file_.get(), &info) != 0 || info.st_ino != inode_) {
        failChanged();
    }
    if (info.st_size == verifiedSize_ && sameTime(info.st_mtim, verifiedMtime_)) {
        return;
    }
    // Bytes appended after the indexed ones leave these as they were; anything else may not.
    if (info.st_size <= verifiedSize_ || !tailUnchanged()) {
        failChanged();
    }
    verifiedSize_ = info.st_size;
    verifiedMtime_ = info.st_mtim;
}

LogIndex::FileChange LogIndex::fileChange() const {
    struct stat atPath {};
    if (::stat(path_.c_str(), &atPath) != 0) {
        return FileChange::Gone;
    }
    struct stat open {};
    if (::fstat(file_.get(), &open) != 0 || atPath.st_ino != inode_ || atPath.st_dev != device_) {
        return FileChange::Rewritten;
    }
    if (open.st_size == seenSize_ && sameTime(open.st_mtim, seenMtime_)) {
        return FileChange::None;
    }
    if (open.st_size <= seenSize_ || static_cast<std::uint64_t>(open.st_size) < indexedEnd_ ||
        !tailUnchanged()) {
        return FileChange::Rewritten;
    }
    return FileChange::Grown;
}

std::uint64_t LogIndex::lastCompleteLineEnd(std::uint64_t from, std::uint64_t size) const {
    // A CR as the very last byte may yet be followed by its LF: its line counts as complete
    // only once the next byte is there.
    AlignedReadBuffer buffer;
    for (std::uint64_t end = size; end > from;) {
        const std::uint64_t start = end - std::min<std::uint64_t>(end - from, kLineEndSearch);
        const auto windowSize = static_cast<std::size_t>(end - start);
        char* const window = buffer.place(start, windowSize);
        if (readAt(file_.get(), window, windowSize, start) != static_cast<ssize_t>(windowSize)) {
            failChanged();
        }
        for (std::size_t k = windowSize; k > 0; --k) {
            const char c = window[k - 1];
            const std::uint64_t at = start + k - 1;
            if (c == '\n' || (c == '\r' && at + 1 < size)) {
                return at + 1;
            }
        }
        end = start;
    }
    return 0;  // no line end after from
}

std::size_t LogIndex::extend() {
    struct stat info {};
    if (::fstat(file_.get(), &info) != 0) {
        failChanged();
    }
    const std::size_t before = messages_.size();
    if (textClosed_ || static_cast<std::uint64_t>(info.st_size) <= indexedEnd_) {
        seenSize_ = info.st_size;
        seenMtime_ = info.st_mtim;
        return before;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Bytes already searched for a line end are not searched again while a long line is written.
    const std::uint64_t end = lastCompleteLineEnd(std::max(indexedEnd_, searchedUpTo_), size);
    if (end <= indexedEnd_) {
        searchedUpTo_ = size - 1;  // a CR at the end may end its line once its next byte is there
        seenSize_ = info.st_size;
        seenMtime_ = info.st_mtim;
        return before;  // the new line is not complete yet
    }
    // Scanned again from the last message on: its end, and a summary line that was not complete,
    // may lie in the new bytes. Going back further only while an earlier summary line reaches
    // into it, the scan starts where no search is open.
    std::size_t first = before == 0 ? 0 : before - 1;
    while (first > 0) {
        const MessageRecord previous = messages_[first - 1];
        if (previous.summaryOffset + previous.summaryLength < messages_.markerOffset(first)) {
            break;
        }
        --first;
    }
    const std::uint64_t begin = first < before ? messages_.markerOffset(first) : 0;
    const std::uint64_t linesBefore = first < before ? messages_.markerLine(first) : 0;
    messages_.truncate(first);
    IndexStitcher stitcher(messages_, linesBefore, begin);
    scanRange(begin, end, stitcher, {}, false, {});
    indexedUpTo(end, info);
    return first;
}

}  // namespace veltrace
