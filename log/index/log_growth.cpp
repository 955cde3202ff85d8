// A log that changes while it is open: growth is indexed from where the index ends, any other
// change is told apart from it, and rows are never read from bytes that were not indexed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>

#include "common/aligned_read_buffer.h"
#include "common/file_io.h"
#include "log/index/index_stitcher.h"
#include "log/index/log_index.h"

namespace veltrace {

namespace {

// Enough of the last indexed bytes to tell an appended file from a rewritten one.
constexpr std::size_t kTailSize = 256;
constexpr std::size_t kLineEndSearch = std::size_t{1} << 16;
// What is compared of the indexed bytes while the time stamp cannot tell two writes apart.
constexpr std::uint64_t kSampleCount = 64;
constexpr std::uint64_t kSampleSize = 512;
// File systems stamp a write to the second or finer (FAT: two seconds).
constexpr std::int64_t kTimeStampTickSeconds = 2;

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

LogIndex::Fingerprint LogIndex::fingerprint(std::uint64_t end) const {
    Fingerprint print;
    const std::uint64_t from = end - std::min<std::uint64_t>(end, kTailSize);
    print.tail.resize(static_cast<std::size_t>(end - from));
    if (readAt(file_.get(), print.tail.data(), print.tail.size(), from) !=
        static_cast<ssize_t>(print.tail.size())) {
        failChanged();
    }
    // A small log is sampled whole; a larger one in blocks spread evenly over it.
    std::string samples;
    const std::uint64_t step = std::max<std::uint64_t>(end / kSampleCount, kSampleSize);
    for (std::uint64_t at = 0; at < end; at += step) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kSampleSize, end - at));
        const std::size_t before = samples.size();
        samples.resize(before + size);
        if (readAt(file_.get(), samples.data() + before, size, at) != static_cast<ssize_t>(size)) {
            failChanged();
        }
    }
    print.sampled = std::hash<std::string>{}(samples);
    return print;
}

void LogIndex::indexedUpTo(std::uint64_t end, Fingerprint fingerprint, const struct stat& info) {
    indexedEnd_ = end;
    indexed_ = std::move(fingerprint);
    seenSize_ = info.st_size;
    seenMtime_ = info.st_mtim;
    seenSettled_ = false;
    verifiedSize_ = info.st_size;
    verifiedMtime_ = info.st_mtim;
    verifiedSettled_ = false;
}

bool LogIndex::indexedBytesUnchanged() const {
    try {
        const Fingerprint print = fingerprint(indexedEnd_);
        return print.tail == indexed_.tail && print.sampled == indexed_.sampled;
    } catch (const FileChanged&) {
        return false;
    }
}

bool LogIndex::sameState(const struct stat& info, std::int64_t size, const timespec& mtime,
                         bool& settled) const {
    if (info.st_size != size || !sameTime(info.st_mtim, mtime)) {
        return false;
    }
    if (settled) {
        return true;
    }
    // A write within the same tick of the file system's clock as the one seen leaves the time
    // stamp as it was: until the stamp is older than a tick, the bytes themselves are compared.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool stampOld = now.tv_sec - mtime.tv_sec > kTimeStampTickSeconds;
    if (!indexedBytesUnchanged()) {
        return false;
    }
    settled = stampOld;
    return true;
}

void LogIndex::checkUnchanged() const {
    struct stat info {};
    if (::fstat(file_.get(), &info) != 0 || info.st_ino != inode_) {
        failChanged();
    }
    if (sameState(info, verifiedSize_, verifiedMtime_, verifiedSettled_)) {
        return;
    }
    // Bytes appended after the indexed ones leave these as they were; anything else may not.
    // Their end and samples spread over them are compared: a file rewritten longer with a
    // change before its end is no growth.
    if (info.st_size <= verifiedSize_ || !indexedBytesUnchanged()) {
        failChanged();
    }
    verifiedSize_ = info.st_size;
    verifiedMtime_ = info.st_mtim;
    verifiedSettled_ = false;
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
    if (sameState(open, seenSize_, seenMtime_, seenSettled_)) {
        return FileChange::None;
    }
    if (open.st_size <= seenSize_ || static_cast<std::uint64_t>(open.st_size) < indexedEnd_ ||
        !indexedBytesUnchanged()) {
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

TimeLine LogIndex::timeLineBefore(std::size_t first) const {
    std::string summary;
    for (std::size_t k = first; k-- > 0;) {
        const MessageRecord record = messages_[k];
        summary.resize(record.summaryLength);
        readRange(ByteOffset(record.summaryOffset), summary.data(), summary.size());
        if (const std::uint32_t ofDay = summaryTimeOfDay(summary); ofDay != kNoTime) {
            return TimeLine(days_.dayOf(k), ofDay);
        }
    }
    return {};
}

MessageNumber LogIndex::extend(const Progress& progress) {
    struct stat info {};
    if (::fstat(file_.get(), &info) != 0) {
        failChanged();
    }
    const std::size_t before = messages_.size();
    if (textClosed_ || static_cast<std::uint64_t>(info.st_size) <= indexedEnd_) {
        seenSize_ = info.st_size;
        seenMtime_ = info.st_mtim;
        seenSettled_ = false;
        return MessageNumber(before);
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Bytes already searched for a line end are not searched again while a long line is written.
    const std::uint64_t end = lastCompleteLineEnd(std::max(indexedEnd_, searchedUpTo_), size);
    if (end <= indexedEnd_) {
        searchedUpTo_ = size - 1;  // a CR at the end may end its line once its next byte is there
        seenSize_ = info.st_size;
        seenMtime_ = info.st_mtim;
        seenSettled_ = false;
        return MessageNumber(before);  // the new line is not complete yet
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
    // The messages from first on are built aside and replace the old ones only once all of
    // them, and what is remembered of the new bytes, are read.
    MessageStore rescanned;
    DayStarts days = days_.before(first, timeLineBefore(first));
    IndexStitcher stitcher(rescanned, days, lineReader(), linesBefore, begin, first);
    const ScannedText scanned = scanRange(begin, end, stitcher, progress, false, {});
    Fingerprint print = fingerprint(end);
    messages_.truncate(first);
    for (std::size_t i = 0; i < rescanned.size(); ++i) {
        messages_.push_back(rescanned[i]);
    }
    days_ = std::move(days);
    takeScan(scanned, end);
    indexedUpTo(end, std::move(print), info);
    return MessageNumber(first);
}

}  // namespace veltrace
