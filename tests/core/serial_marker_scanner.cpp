/*
 * Finds each marker line of a log as it streams past in windows, numbers it, and follows it down
 * to the summary line two lines below. Each scan call first lets the summary searches left open by
 * the previous window go on, then runs the 64-byte block scan over the new positions. It ends the
 * text at the first NUL, or at the window marked as the file's end. A search that reaches the end
 * of a window keeps its text offset and is resumed by the next call, so windows must come in text
 * order.
 */
#include "serial_marker_scanner.h"

#include <algorithm>
#include <cstring>

#include "common/line_scanner.h"
#include "log/scan/block_masks.h"

namespace veltrace {

namespace {

constexpr std::uint64_t kNotStarted = UINT64_MAX;

// NUL counts as a break because the text ends at its first NUL.
bool isBreak(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

}  // namespace

// Line ends counted with bit masks 64 bytes at a time; only a "B" is looked at closer.
void MarkerScanner::scanBlocks(std::size_t limit) {
    for (std::size_t block = 0; block < limit; block += 64) {
        const std::size_t blockSize = limit - block < 64 ? limit - block : 64;
        BlockMasks masks = blockSize == 64 ? fullBlockMasksSse2(window_ + block)
                                           : partialBlockMasks(window_ + block, blockSize);
        unsigned nulAt = 64;
        if (masks.nul != 0) [[unlikely]] {
            // The text ends at its first NUL: nothing after it counts.
            nulAt = static_cast<unsigned>(__builtin_ctzll(masks.nul));
            const std::uint64_t keep = (std::uint64_t{1} << nulAt) - 1;
            masks.cr &= keep;
            masks.lf &= keep;
            masks.b &= keep;
        }
        // An LF counts as a line end only when no CR stands right before it, so a CRLF is counted
        // once, at its CR. For a, CR, LF, b the CR is bit 1 and the LF bit 2; cr << 1 sets bit 2,
        // so ends keeps bit 1 only. crBefore_ carries a CR in the previous block's last byte over
        // to bit 0.
        const std::uint64_t pairLf = masks.lf & ((masks.cr << 1) | crBefore_);
        const std::uint64_t ends = masks.cr | (masks.lf & ~pairLf);
        crBefore_ = (masks.cr >> (blockSize - 1)) & 1;

        // Clearing the lowest set bit each round tries only the B bytes. A marker's line number is
        // the line ends before it in this block, added to those of earlier blocks.
        for (std::uint64_t candidates = masks.b; candidates != 0; candidates &= candidates - 1) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(candidates));
            if (isMarkerAt(block + bit)) {
                const std::uint64_t endsBefore = ends & ((std::uint64_t{1} << bit) - 1);
                markerFound(block + bit, lineNumber_ + static_cast<std::uint64_t>(
                                                           __builtin_popcountll(endsBefore)));
            }
        }
        lineNumber_ += static_cast<std::uint64_t>(__builtin_popcountll(ends));
        // lineStart_ moves past the block's last CR or LF, so a CRLF split over two blocks still
        // leaves it after the LF. finishText uses it to tell whether an unterminated last line
        // exists.
        if (const std::uint64_t breaks = masks.cr | masks.lf; breaks != 0) {
            lineStart_ =
                windowOffset_ + block + (63 - static_cast<unsigned>(__builtin_clzll(breaks))) + 1;
        }
        if (nulAt < 64) [[unlikely]] {
            finishText(windowOffset_ + block + nulAt);
            return;
        }
    }
}

void MarkerScanner::markerFound(std::size_t at, std::uint64_t line) {
    const std::uint64_t where = windowOffset_ + at;  // the "B", the line's second character
    messages_.push_back({line, where - 1, 0, 0});
    // Two line ends must be passed before the summary line begins: the marker's own and the next
    // line's. The search starts after BITM, which holds no break.
    SummarySearch search{messages_.size() - 1, 2, false, kNotStarted, where + 4};
    if (!advance(search)) {
        searches_[searchCount_++] = search;
    }
}

bool MarkerScanner::scan(const char* window, std::size_t limit, std::size_t size,
                         std::uint64_t offset, bool atEnd) {
    if (ended_) {
        return false;
    }
    window_ = window;
    windowSize_ = size;
    windowOffset_ = offset;
    atEnd_ = atEnd;
    // Open searches go first because they belong to earlier markers, so their summaries are
    // reported before any found in this window.
    resumeSearches();
    scanBlocks(limit);
    if (!ended_ && atEnd) {
        finishText(offset + size);
    }
    return !ended_;
}

bool MarkerScanner::isMarkerAt(std::size_t at) const {
    // The "B" is the line's second character, and the line has at least six characters.
    const char* p = window_ + at;
    // The offset >= 2 test keeps the two bytes before the B inside the text. at + 4 < windowSize_
    // keeps p[4] readable, and a non-break p[4] gives the sixth character.
    return windowOffset_ + at >= 2 && (p[-2] == '\r' || p[-2] == '\n') && !isBreak(p[-1]) &&
           at + 4 < windowSize_ && std::memcmp(p, "BITM", 4) == 0 && !isBreak(p[4]);
}

bool MarkerScanner::advance(SummarySearch& search) {
    std::size_t i = static_cast<std::size_t>(search.resumeAt - windowOffset_);
    for (;;) {
        if (search.afterCr) {  // an LF right after the CR belongs to the same line end
            // When the window ends right after a CR, only the next window can tell whether an LF
            // follows, so the search waits there.
            if (i == windowSize_ && !atEnd_) {
                search.resumeAt = windowOffset_ + i;
                return false;
            }
            if (i < windowSize_ && window_[i] == '\n') {
                ++i;
            }
            search.afterCr = false;
        }
        if (search.lineEndsToPass == 0 && search.summaryStart == kNotStarted) {
            search.summaryStart = windowOffset_ + i;
        }
        const char* found = findLineEndOrNul(window_ + i, window_ + windowSize_);
        const std::size_t end = static_cast<std::size_t>(found - window_);
        const bool textEnds = end == windowSize_ || *found == '\0';
        // A line still running at the window's end resumes from there; the bytes already passed
        // hold no line end.
        if (end == windowSize_ && !atEnd_) {
            search.resumeAt = windowOffset_ + end;
            return false;
        }
        const std::uint64_t lineEnd = windowOffset_ + end;
        if (search.lineEndsToPass == 0) {
            // A line end at the very end of the text is followed by no further line.
            const bool exists = !textEnds || search.summaryStart < lineEnd;
            summaryFound(search.message, exists ? search.summaryStart : lineEnd, lineEnd);
            return true;
        }
        // The text ended before the summary line began, so the message gets an empty range at the
        // text's end.
        if (textEnds) {
            summaryFound(search.message, lineEnd, lineEnd);
            return true;
        }
        --search.lineEndsToPass;
        search.afterCr = *found == '\r';
        i = end + 1;
    }
}

void MarkerScanner::resumeSearches() {
    // A search still open here is waiting for a summary line after all earlier ones, so the
    // searches end in message order.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < searchCount_; ++k) {
        if (!advance(searches_[k])) {
            searches_[kept++] = searches_[k];
        }
    }
    searchCount_ = kept;
}

void MarkerScanner::summaryFound(std::size_t message, std::uint64_t start, std::uint64_t end) {
    MessageRecord& record = messages_[message];
    record.summaryOffset = start;
    record.summaryLength =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(end - start, UINT32_MAX));
    // Bytes are passed only when the whole range lies in this window, else null; the end given is
    // start plus the length capped at UINT32_MAX.
    const bool inWindow = start >= windowOffset_ && end <= windowOffset_ + windowSize_;
    onSummary_(message, start, start + record.summaryLength,
               inWindow ? window_ + (start - windowOffset_) : nullptr);
}

void MarkerScanner::finishText(std::uint64_t end) {
    ended_ = true;
    textEnd_ = end;
    // A last line without a line end counts too. For a, LF, b the end is 3, lineNumber_ 1 and
    // lineStart_ 2, giving 2 lines; for a, LF the count stays 1.
    lineCount_ = lineNumber_ + (end > lineStart_ ? 1 : 0);
}

}  // namespace veltrace
