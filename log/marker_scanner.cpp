/*
 * Finds marker lines in a log streamed window by window and follows each one to its summary line,
 * two line ends further down. scan stores the window, first resumes the searches left open by
 * earlier windows, then scans the new blocks, and ends the text when the window is the last one.
 * markerFound records a message with an empty summary and starts a search for it. A search that
 * reaches the window's end before its line ends are found keeps its place as an absolute offset in
 * searches_ and goes on with the next window.
 */
#include "log/marker_scanner.h"

#include <algorithm>
#include <cstring>

#include "common/line_scanner.h"
#include "log/block_masks.h"
#include "log/marker_scan_blocks.h"

namespace veltrace {

namespace {

// Marks a search whose summary line has not begun yet.
constexpr std::uint64_t kNotStarted = UINT64_MAX;

// Mask policy for scanBlocksWith that takes a block's masks from the SSE2 routine.
struct Sse2Masks {
    static BlockMasks of(const char* block) { return fullBlockMasksSse2(block); }
};

// CR, LF and NUL all end a line here; a NUL also ends the text.
bool isBreak(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

}  // namespace

void MarkerScanner::scanBlocks(std::size_t limit) {
#if defined(VELTRACE_HAVE_AVX2_SCAN)
    // The processor is asked once, at the first call; without AVX2 support built in or present,
    // the SSE2 masks are used.
    static const bool avx2 = processorHasAvx2();
    if (avx2) {
        scanBlocksAvx2(limit);
        return;
    }
#endif
    scanBlocksWith<Sse2Masks>(limit);
}

void MarkerScanner::markerFound(std::size_t at, std::uint64_t line) {
    // at is the window position of the marker's "B", so the line starts one byte earlier.
    const std::uint64_t where = windowOffset_ + at;  // the "B", the line's second character
    messages_.push_back({line, where - 1, 0, 0});
    // Two line ends are still to pass: the marker line's and the next one's. The search resumes
    // past "BITM", which isMarkerAt has checked holds no line end.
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
    // Open searches go first, so summaries of earlier messages are reported before those of
    // markers found in this window.
    resumeSearches();
    scanBlocks(limit);
    // finishText sets ended_, so the last window also returns false.
    if (!ended_ && atEnd) {
        finishText(offset + size);
    }
    return !ended_;
}

bool MarkerScanner::isMarkerAt(std::size_t at) const {
    // The "B" is the line's second character, and the line has at least six characters.
    const char* p = window_ + at;
    // A marker is never found on the text's first line, since its "B" needs a line break two bytes
    // before it.
    return windowOffset_ + at >= 2 && (p[-2] == '\r' || p[-2] == '\n') && !isBreak(p[-1]) &&
           at + 4 < windowSize_ && std::memcmp(p, "BITM", 4) == 0 && !isBreak(p[4]);
}

bool MarkerScanner::advance(SummarySearch& search) {
    // resumeAt lies within the window: it is either a marker's position plus four or the end of
    // the window before.
    std::size_t i = static_cast<std::size_t>(search.resumeAt - windowOffset_);
    for (;;) {
        if (search.afterCr) {  // an LF right after the CR belongs to the same line end
            // A CR at the very end of the window: whether an LF follows shows only in the next
            // window.
            if (i == windowSize_ && !atEnd_) {
                search.resumeAt = windowOffset_ + i;
                return false;
            }
            if (i < windowSize_ && window_[i] == '\n') {
                ++i;
            }
            search.afterCr = false;
        }
        // The summary line begins once both line ends are passed; it is set just once, even when
        // the line spans windows.
        if (search.lineEndsToPass == 0 && search.summaryStart == kNotStarted) {
            search.summaryStart = windowOffset_ + i;
        }
        const char* found = findLineEndOrNul(window_ + i, window_ + windowSize_);
        const std::size_t end = static_cast<std::size_t>(found - window_);
        const bool textEnds = end == windowSize_ || *found == '\0';
        // More text is coming, so the line's end is unknown; the search waits at the window's end
        // and rescans nothing.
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
        // The text ended before the summary line: the message gets an empty summary at the text's
        // end.
        if (textEnds) {
            summaryFound(search.message, lineEnd, lineEnd);
            return true;
        }
        --search.lineEndsToPass;
        // After a CR, the next byte is checked for an LF so that a CRLF counts as one line end.
        search.afterCr = *found == '\r';
        i = end + 1;
    }
}

void MarkerScanner::resumeSearches() {
    // A search still open here is waiting for a summary line after all earlier ones, so the
    // searches end in message order.
    std::size_t kept = 0;
    // Kept searches are packed to the front in their order.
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
    // A summary begun in an earlier window has no bytes here and is reported with null.
    const bool inWindow = start >= windowOffset_ && end <= windowOffset_ + windowSize_;
    onSummary_(message, start, start + record.summaryLength,
               inWindow ? window_ + (start - windowOffset_) : nullptr);
}

void MarkerScanner::finishText(std::uint64_t end) {
    ended_ = true;
    textEnd_ = end;
    // A last line without a line end adds one: "a\nb" ends with lineNumber_ 1 and lineStart_ 2 at
    // end 3, giving 2 lines; for "a\n", end equals lineStart_, giving 1.
    lineCount_ = lineNumber_ + (end > lineStart_ ? 1 : 0);
}

}  // namespace veltrace
