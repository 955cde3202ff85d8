#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/unique_fd.h"
#include "log/index/day_starts.h"
#include "log/index/index_stitcher.h"
#include "log/index/message_store.h"
#include "log/index/positions.h"
#include "log/row/summary_row.h"
#include "log/scan/block_pipeline.h"
#include "log/scan/block_scan.h"

namespace veltrace {

// A load that the user cancelled; the previously loaded log stays.
class LoadCancelled : public Error {
public:
    LoadCancelled() : Error("Loading cancelled") {}
};

// The indexed bytes are no longer in the file as they were indexed: the log must be read again.
class FileChanged : public Error {
public:
    using Error::Error;
};

// The decoded lines of one message, read back from the log when it is shown: of a very long
// line only its first kShownLineLength characters, with its full length. Move only: the lines
// point into the message's own bytes.
class MessageContent {
public:
    MessageContent() = default;
    MessageContent(std::vector<char> bytes, std::vector<std::string_view> lines,
                   std::vector<std::uint64_t> lengths, std::vector<bool> opensLayer)
        : bytes_(std::move(bytes)),
          lines_(std::move(lines)),
          lengths_(std::move(lengths)),
          opensLayer_(std::move(opensLayer)) {}
    MessageContent(MessageContent&&) = default;
    MessageContent& operator=(MessageContent&&) = default;
    MessageContent(const MessageContent&) = delete;
    MessageContent& operator=(const MessageContent&) = delete;

    // The content lines: from three below the marker to two above the next marker.
    const std::vector<std::string_view>& lines() const { return lines_; }
    // The full length of content line k, and whether the whole line opens a protocol layer.
    std::uint64_t length(std::size_t k) const { return lengths_[k]; }
    bool opensLayer(std::size_t k) const { return opensLayer_[k]; }
    // The full length of a line of lines(), found by where it lies.
    std::uint64_t lengthOf(std::string_view line) const;

private:
    std::vector<char> bytes_;
    std::vector<std::string_view> lines_;
    std::vector<std::uint64_t> lengths_;
    std::vector<bool> opensLayer_;
};

class BlockConsumer;

// How a log is read: in blocks of this size on this many workers (0: one per core), and
// optionally with every block handed to a further consumer as well.
struct ScanOptions {
    std::size_t blockSize = BlockPlan::kDefaultBlockSize;
    unsigned workers = 0;
    BlockConsumer* consumer = nullptr;
    BlockScanPath scanPath = BlockScanPath::Best;
};

// An opened log: its lines counted, its messages found by their marker lines, the file kept
// open so that rows and message contents are read back when they are needed. The file itself
// is never held in memory.
class LogIndex {
public:
    // Called after every chunk read; returning false cancels the load.
    using Progress = std::function<bool(std::uint64_t bytesRead, std::uint64_t totalBytes)>;

    // An index of no log: no lines, no messages, the end sentinel 0.
    LogIndex() = default;
    LogIndex(LogIndex&&) = default;
    LogIndex& operator=(LogIndex&&) = default;

    // Called with every message's row, in list order.
    using RowSink = std::function<void(MessageNumber, const SummaryRow&)>;

    // Reads and indexes the log at path. Fails with the file-open error naming path (a folder
    // included) or with LoadCancelled; either way nothing else changes. With onRow, the rows
    // are built as the log is read, for a caller that wants them all in one pass.
    // The log is indexed as far as it reached when it was opened, even while it grows.
    static LogIndex load(const std::string& path, const Progress& progress = {},
                         const RowSink& onRow = {}, const ScanOptions& options = {});

    // The path as it was given to load.
    const std::string& path() const { return path_; }
    // Whether the file described by info (its device and inode) is the log's open file.
    bool isOpenFile(const struct stat& info) const {
        return file_ && info.st_dev == device_ && info.st_ino == inode_;
    }

    // Number of lines of the log (its text ends at its first NUL).
    std::uint64_t lineCount() const { return lineCount_; }

    std::size_t messageCount() const { return messages_.size(); }

    // Entry i of the message index: the marker line of message i, and for i == messageCount()
    // the end sentinel, the line count.
    LineNumber msgIndexEntry(MessageNumber i) const {
        return LineNumber(i.value < messages_.size() ? messages_.markerLine(i.value) : lineCount_);
    }
    // Whether message i has a summary line: the line two below its marker is in the log.
    bool hasSummaryLine(MessageNumber i) const {
        return messages_.markerLine(i.value) + 2 < lineCount_;
    }

    MessageRecord record(MessageNumber i) const { return messages_[i.value]; }

    // The days of the log's own time line.
    const DayStarts& days() const { return days_; }
    // The day of message i on that line, counted from 0.
    std::uint32_t dayOf(MessageNumber i) const { return days_.dayOf(i.value); }

    // Offset where the text ends: its first NUL, or the end of the file as it was opened.
    ByteOffset textEnd() const { return ByteOffset(textEnd_); }

    // Byte offset of the marker line of message i.
    ByteOffset markerOffset(MessageNumber i) const {
        return ByteOffset(messages_.markerOffset(i.value));
    }
    // Byte offset of the marker line of message i, and for i == messageCount() the text's end.
    ByteOffset messageStartOrEnd(MessageNumber i) const {
        return i.value < messages_.size() ? markerOffset(i) : textEnd();
    }
    // Where message i ends: at the next marker line, or at the text's end.
    ByteOffset messageEnd(MessageNumber i) const { return messageStartOrEnd(i + 1); }

    // The summary line of message i as it stands in the file (empty when it has none).
    std::string summaryLine(MessageNumber i) const;

    // Reads exactly [offset, offset + size) of the file or fails with FileChanged.
    void readRange(ByteOffset offset, char* into, std::size_t size) const;

    // The summary row of message i, built from its summary line read back from the file.
    void row(MessageNumber i, SummaryRow& out) const;
    std::string rowText(MessageNumber i) const;

    // Calls onRow(i, row) for every message from first on, in order, reading the summary lines
    // in large sequential blocks; onRow returns false to stop.
    void forEachRow(MessageNumber first,
                    const std::function<bool(MessageNumber, const SummaryRow&)>& onRow) const;
    // The same with each message's summary line as it stands in the file (empty when it has
    // none); the line is valid during the call only.
    void forEachSummaryLine(
        MessageNumber first,
        const std::function<bool(MessageNumber, std::string_view)>& onLine) const;

    // The content lines of message i. Fails with FileChanged when the indexed bytes have changed
    // since they were indexed (bytes appended after them do not count).
    MessageContent readMessage(MessageNumber i) const;

    // What became of the log's file since it was indexed, found cheaply (a stat of the open file
    // and of its path, and, when it changed or while its time stamp is too recent to tell a
    // later write from the one seen, a read of the last indexed bytes and of sampled ones).
    enum class FileChange {
        None,
        Grown,      // bytes were appended after the indexed ones
        Rewritten,  // truncated, rewritten in place, or replaced by another file at the path
        Gone,       // no file at the path any more: the open file still reads as it was
    };
    FileChange fileChange() const;
    // Fails with FileChanged when the indexed bytes are no longer as they were indexed.
    void checkUnchanged() const;

    // Indexes what was appended to the log since it was indexed, up to its last complete line
    // (a line still being written waits for its line end). Nothing before the last message is
    // read again. Returns the first message whose row or content may differ from before: the
    // previous message count when only new messages came. The new part is built before it is
    // put in: a failure or a cancel through progress leaves the index as it was.
    MessageNumber extend(const Progress& progress = {});

private:
    // Where a scan found the text to end.
    struct ScannedText {
        std::uint64_t lineCount;
        std::uint64_t textEnd;
    };
    // Scans [begin, end) of the file and stitches it onto the stitcher's messages.
    ScannedText scanRange(std::uint64_t begin, std::uint64_t end, IndexStitcher& stitcher,
                          const Progress& progress, bool wantRows, const ScanOptions& options);
    void takeScan(const ScannedText& scanned, std::uint64_t end);
    // Reads a summary line that a scan's block did not hold whole.
    IndexStitcher::ReadLine lineReader() const;
    // The time line at the last timed message before message first.
    TimeLine timeLineBefore(std::size_t first) const;
    // What is remembered of the indexed bytes [0, end) to tell later whether they changed.
    struct Fingerprint {
        std::string tail;         // the last bytes
        std::size_t sampled = 0;  // a hash of sampled blocks
    };
    Fingerprint fingerprint(std::uint64_t end) const;
    // Where the indexed text ends now: remembers its fingerprint and the file's state.
    void indexedUpTo(std::uint64_t end, Fingerprint fingerprint, const struct stat& info);
    // Whether the indexed bytes read as they did, by their fingerprint.
    bool indexedBytesUnchanged() const;
    // Whether the file, of this size and time stamp, still holds the indexed bytes as far as
    // the last look can tell; settled says the time stamp is old enough to be trusted alone.
    bool sameState(const struct stat& info, std::int64_t size, const timespec& mtime,
                   bool& settled) const;
    // The offset after the last complete line end in [from, size), or 0 when there is none.
    std::uint64_t lastCompleteLineEnd(std::uint64_t from, std::uint64_t size) const;
    [[noreturn]] void failChanged() const;

    std::string path_;
    UniqueFd file_;
    MessageStore messages_;
    DayStarts days_;
    std::uint64_t lineCount_ = 0;
    std::uint64_t textEnd_ = 0;       // offset of the first NUL, or the end of the indexed bytes
    std::uint64_t indexedEnd_ = 0;    // the bytes indexed so far
    bool textClosed_ = false;         // the text ended at a NUL: nothing after it is text
    Fingerprint indexed_;             // of the indexed bytes, to tell growth from a rewrite
    std::uint64_t searchedUpTo_ = 0;  // bytes after indexedEnd_ known to hold no line end
    ino_t inode_ = 0;
    dev_t device_ = 0;
    // The file's size and modification time when it was last indexed, to tell its growth.
    std::int64_t seenSize_ = 0;
    timespec seenMtime_{};
    mutable bool seenSettled_ = false;
    // The same when the indexed bytes were last found unchanged, before rows are read back.
    mutable std::int64_t verifiedSize_ = 0;
    mutable timespec verifiedMtime_{};
    mutable bool verifiedSettled_ = false;
};

}  // namespace veltrace
