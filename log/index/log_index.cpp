/*
 * Builds a line-and-message index of a log file and reads rows and message contents back from the
 * still-open file on demand. load opens and probes the file, then runs scanRange. In scanRange a
 * block pipeline scans each block's markers into a slot, and IndexStitcher stitches those slots
 * into messages_ and days_. load then records how far the file was indexed, with a fingerprint.
 * Each read-back method first calls checkUnchanged and then reads through readRange, so any short
 * read becomes FileChanged. MessageContent::lengthOf maps a shown line back to its full length by
 * the address it starts at.
 */
#include "log/index/log_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "common/aligned_read_buffer.h"
#include "common/file_io.h"
#include "log/index/cut_lines.h"
#include "log/index/index_stitcher.h"
#include "log/scan/block_consumer.h"
#include "log/scan/block_pipeline.h"
#include "log/scan/block_scan.h"

namespace veltrace {

namespace {

// Upper bound for one batched read in forEachSummaryLine; a single summary longer than this is
// still read whole, because a batch always holds at least one message.
constexpr std::size_t kRowBlockSize = std::size_t{1} << 20;
// Largest single read in readMessage, so memory stays bounded however long the message is.
constexpr std::size_t kMessagePieceSize = std::size_t{1} << 20;

// A first guess at the number of messages, so that the list is not copied while it grows: a
// real message takes far more than 256 bytes. Untouched reserved pages cost no memory.
std::size_t expectedMessages(std::uint64_t fileSize) {
    // Caps the reserve at 2^26 entries; a 1 GiB file gives 2^30/256 + 16 = 4194320, below the cap.
    constexpr std::uint64_t kMaxReserve = std::uint64_t{1} << 26;
    return static_cast<std::size_t>(std::min(fileSize / 256 + 16, kMaxReserve));
}

}  // namespace

// Every failure throws before the index is returned, so the caller never sees a half-built
// LogIndex.
LogIndex LogIndex::load(const std::string& path, const Progress& progress, const RowSink& onRow,
                        const ScanOptions& options) {
    LogIndex index;
    index.path_ = path;
    struct stat info {};
    // openRegularFile also fills info, whose size bounds the whole scan.
    index.file_ = openRegularFile(path, info);
    const int fd = index.file_.get();
    // A file that opens but cannot be read fails here, even when it tells a size of 0.
    char probe = 0;
    // Reading one byte at offset 0 surfaces read errors that open alone does not report.
    const ssize_t probed = readAt(fd, &probe, 1, 0);
    if (probed < 0) {
        throw fileOpenError(path, errno);
    }
    // A file of the kernel (/proc, /sys) tells a size of 0 and yet has bytes: it is read by
    // its size, so it would look empty.
    if (probed > 0 && info.st_size == 0) {
        throw Error(formatText("File %s cannot be read as a log: it tells no size", path));
    }
    const auto totalBytes = static_cast<std::uint64_t>(info.st_size);
    // Sized from the file size taken at open; bytes appended later are not scanned.
    index.messages_.reserve(expectedMessages(totalBytes));
    index.inode_ = info.st_ino;
    index.device_ = info.st_dev;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // The stitcher appends directly into this index's messages_ and days_; lineReader lets it read
    // summary lines that a block cut off.
    IndexStitcher stitcher(index.messages_, index.days_, index.lineReader());
    if (onRow) {
        stitcher.wantRows(onRow);
    }
    // Scans [0, totalBytes) and stores the line count, the text end and whether a NUL closed the
    // text.
    index.takeScan(
        index.scanRange(0, totalBytes, stitcher, progress, static_cast<bool>(onRow), options),
        totalBytes);
    // A file cut short while it was read is indexed as far as its bytes reached.
    struct stat now {};
    // If the file shrank during the scan, the fingerprint and stat are taken at the new size, so
    // later checks compare against the truncated file.
    if (::fstat(fd, &now) == 0 && static_cast<std::uint64_t>(now.st_size) < totalBytes) {
        const auto end = static_cast<std::uint64_t>(now.st_size);
        index.indexedUpTo(end, index.fingerprint(end), now);
    } else {
        index.indexedUpTo(totalBytes, index.fingerprint(totalBytes), info);
    }
    return index;
}

// Scans [begin, end) of the file; the return value gives the line count and the text end from
// stitcher.
LogIndex::ScannedText LogIndex::scanRange(std::uint64_t begin, std::uint64_t end,
                                          IndexStitcher& stitcher, const Progress& progress,
                                          bool wantRows, const ScanOptions& options) {
    const BlockPipeline pipeline({begin, end, options.blockSize, options.workers});
    // One marker set per pipeline slot, reused as slots are refilled.
    std::vector<BlockMarkers> scanned(pipeline.slotCount());
    // The text of each slot's block, which stays in the slot until the block is stitched.
    std::vector<std::pair<std::uint64_t, std::string_view>> texts(pipeline.slotCount());
    BlockConsumer* const consumer = options.consumer;
    pipeline.run(
        file_.get(), fileOpenErrorText(path_),
        [&](std::size_t slot, const BlockBytes& block) {
            BlockMarkers& markers = scanned[slot];
            scanBlockMarkers(block, wantRows, markers, options.scanPath);
            if (consumer != nullptr) {
                // A block holding the text end hands only the bytes before it to the consumer: a
                // block at offset 4096 with textEnd 4100 gives 4 bytes.
                const auto textSize = static_cast<std::size_t>(
                    markers.textEnds ? markers.textEnd - block.offset : block.size);
                texts[slot] = {block.offset, std::string_view(block.data, textSize)};
                consumer->consumeBlock(block.number, block.offset, texts[slot].second, markers);
            }
        },
        [&](std::size_t slot, std::size_t block) {
            const BlockMarkers& markers = scanned[slot];
            stitcher.stitch(markers);
            if (consumer != nullptr) {
                consumer->blockStitched(*this, block, texts[slot].first, texts[slot].second);
            }
            // Progress counts a whole block past its start, clamped to end; the max with 1 keeps a
            // zero block size from reporting no progress. Example: offset 3 MiB, block 1 MiB, end
            // 3.5 MiB gives 3.5 MiB.
            const std::uint64_t done =
                std::min(end, markers.offset + std::max<std::size_t>(options.blockSize, 1));
            if (progress && !progress(done - begin, end - begin)) {
                throw LoadCancelled();
            }
            // Returning false stops the pipeline once the stitcher reports it has ended.
            return !stitcher.ended();
        });
    // Closes whatever message is still open at end.
    stitcher.finish(end);
    return {stitcher.lineCount(), stitcher.textEnd()};
}

IndexStitcher::ReadLine LogIndex::lineReader() const {
    return [this](std::uint64_t start, std::uint64_t end, std::string& into) {
        // Sized to the requested range first, then trimmed to what the read actually returned.
        into.resize(static_cast<std::size_t>(end - start));
        const ssize_t got = readAt(file_.get(), into.data(), into.size(), start);
        if (got < 0) {
            throw Error(fileOpenErrorText(path_));
        }
        // A file cut short while it is read ends where its bytes end, as the scan does.
        into.resize(static_cast<std::size_t>(got));
    };
}

void LogIndex::takeScan(const ScannedText& scanned, std::uint64_t end) {
    textEnd_ = scanned.textEnd;
    lineCount_ = scanned.lineCount;
    // The text is closed only when it ended before the scanned range did, that is, at a NUL.
    textClosed_ = textEnd_ < end;
}

void LogIndex::failChanged() const {
    throw FileChanged(
        formatText("The file %s has changed since it was opened; open it again.", path_));
}

void LogIndex::readRange(ByteOffset offset, char* into, std::size_t size) const {
    // Both a read error and a short read count as a changed file.
    if (readAt(file_.get(), into, size, offset.value) != static_cast<ssize_t>(size)) {
        failChanged();
    }
}

void LogIndex::row(MessageNumber i, SummaryRow& out) const {
    buildSummaryRow(summaryLine(i), out);
}

std::string LogIndex::summaryLine(MessageNumber i) const {
    if (i.value >= messages_.size()) {
        throw std::out_of_range("no such message");
    }
    // Copied out of the store before the file is checked and read.
    const MessageRecord message = messages_[i.value];
    checkUnchanged();
    std::string summary(message.summaryLength, '\0');
    readRange(ByteOffset(message.summaryOffset), summary.data(), summary.size());
    return summary;
}

std::string LogIndex::rowText(MessageNumber i) const {
    SummaryRow row;
    this->row(i, row);
    return std::string(row.begin(), row.end());
}

void LogIndex::forEachRow(
    MessageNumber first, const std::function<bool(MessageNumber, const SummaryRow&)>& onRow) const {
    SummaryRow row;
    forEachSummaryLine(first, [&](MessageNumber i, std::string_view summary) {
        buildSummaryRow(summary, row);
        return onRow(i, row);
    });
}

void LogIndex::forEachSummaryLine(
    MessageNumber first, const std::function<bool(MessageNumber, std::string_view)>& onLine) const {
    // A first at or past the end calls onLine not at all.
    if (first.value >= messages_.size()) {
        return;
    }
    checkUnchanged();
    AlignedReadBuffer block;
    std::size_t i = first.value;
    while (i < messages_.size()) {
        // One read covers the summary lines of as many following messages as fit in a block.
        const std::uint64_t blockStart = messages_[i].summaryOffset;
        std::size_t last = i;
        auto endOf = [&](std::size_t k) {
            const MessageRecord record = messages_[k];
            return record.summaryOffset + record.summaryLength;
        };
        while (last + 1 < messages_.size() && endOf(last + 1) - blockStart <= kRowBlockSize) {
            ++last;
        }
        const auto size = static_cast<std::size_t>(endOf(last) - blockStart);
        char* const bytes = block.place(blockStart, size);
        readRange(ByteOffset(blockStart), bytes, size);
        for (; i <= last; ++i) {
            const MessageRecord record = messages_[i];
            const std::string_view summary(bytes + (record.summaryOffset - blockStart),
                                           record.summaryLength);
            // Returning false from onLine ends the walk at once.
            if (!onLine(MessageNumber(i), summary)) {
                return;
            }
        }
    }
}

MessageContent LogIndex::readMessage(MessageNumber i) const {
    if (i.value >= messages_.size()) {
        throw std::out_of_range("no such message");
    }
    const MessageRecord message = messages_[i.value];
    checkUnchanged();
    // Ends at the next marker, or at textEnd for the last message.
    const std::uint64_t end = messageEnd(i).value;
    // Read in pieces, so that a line of many megabytes never needs as much memory.
    CutLineSplitter splitter;
    const auto pieceSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(end - message.markerOffset, kMessagePieceSize));
    AlignedReadBuffer piece(pieceSize);
    for (std::uint64_t at = message.markerOffset; at < end; at += pieceSize) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, end - at));
        char* const bytes = piece.place(at, size);
        readRange(ByteOffset(at), bytes, size);
        splitter.add(std::string_view(bytes, size));
    }
    splitter.finish();

    const auto& lines = splitter.lines();
    // The split must yield exactly the lines between this marker and the next index entry, and its
    // first line must still be a marker. Otherwise the bytes changed after indexing.
    const std::uint64_t expectedLines = msgIndexEntry(i + 1).value - message.markerLine;
    if (lines.size() != expectedLines ||
        !isMarkerLine(
            std::string_view(splitter.kept().data() + lines.front().keptAt, lines.front().keptSize),
            lines.front().length)) {
        failChanged();
    }
    // Content: from three below the marker up to two above the next marker.
    std::vector<std::string_view> content;
    std::vector<std::uint64_t> lengths;
    std::vector<bool> opensLayer;
    // With 10 split lines, k runs from 3 to 8, so six content lines are kept.
    for (std::size_t k = 3; k + 1 < lines.size(); ++k) {
        content.emplace_back(splitter.kept().data() + lines[k].keptAt, lines[k].keptSize);
        lengths.push_back(lines[k].length);
        opensLayer.push_back(lines[k].opensLayer);
    }
    // The views point into the kept buffer, and moving the vector keeps its storage, so they stay
    // valid inside MessageContent.
    return MessageContent(std::move(splitter.kept()), std::move(content), std::move(lengths),
                          std::move(opensLayer));
}

std::uint64_t MessageContent::lengthOf(std::string_view line) const {
    // A line shorter than the shown length was never cut, so its own size is its full length.
    if (line.size() < kShownLineLength) {
        return line.size();  // never cut; an empty line may share its place with the next one
    }
    // lines_ are ordered by address, so this finds the last content line starting at or before
    // line. Example: a view 100 bytes into a 5000-byte line gives 4900.
    const auto after = std::upper_bound(
        lines_.begin(), lines_.end(), line.data(),
        [](const char* at, std::string_view candidate) { return at < candidate.data(); });
    // A view lying before every content line keeps its own size.
    if (after == lines_.begin()) {
        return line.size();
    }
    const auto k = static_cast<std::size_t>(after - lines_.begin() - 1);
    return lengths_[k] - static_cast<std::uint64_t>(line.data() - lines_[k].data());
}

}  // namespace veltrace
