/*
 * Builds the index in one pass over the text and answers line lookups by walking forward from the
 * nearest kept start. The constructor records the offset of every 64th line, counts the lines,
 * tracks the longest one and pulls end_ in to a NUL or to the end of the last line. Cursor starts
 * at a mark and steps with the same findLineEndOrNul and nextLineStart, so lookups split lines
 * exactly as the constructor did.
 */
#include "common/sparse_line_index.h"

#include <algorithm>

#include "common/line_scanner.h"

namespace veltrace {

namespace {

// Progress is reported about once per 16 MiB read (16 << 20 bytes).
constexpr std::size_t kProgressStep = std::size_t{16} << 20;

}  // namespace

SparseLineIndex::SparseLineIndex(std::string_view text, const Progress& progress)
    : end_(text.data() + text.size()), begin_(text.data()) {
    const char* const end = end_;
    const char* reported = begin_;
    for (const char* line = begin_; line < end && *line != '\0';) {
        if (lineCount_ % kRowsPerMark == 0) {
            marks_.push_back(static_cast<std::uint64_t>(line - begin_));
        }
        ++lineCount_;
        const char* lineEnd = findLineEndOrNul(line, end);
        longestLine_ = std::max(longestLine_, static_cast<std::size_t>(lineEnd - line));
        // Pulling end_ in here keeps every later lookup from reading past the NUL or the last
        // line.
        if (lineEnd == end || *lineEnd == '\0') {
            end_ = lineEnd;
            break;
        }
        line = nextLineStart(lineEnd);
        if (progress && line - reported >= static_cast<std::ptrdiff_t>(kProgressStep)) {
            reported = line;
            progress(static_cast<std::size_t>(line - begin_));
        }
    }
}

const char* SparseLineIndex::nextLineStart(const char* lineEnd) const {
    // CR LF is skipped as one break only when the LF lies before end_: in "a\r\nb" the next line
    // starts at lineEnd + 2.
    return lineEnd + (lineEnd[0] == '\r' && lineEnd + 1 < end_ && lineEnd[1] == '\n' ? 2 : 1);
}

std::string_view SparseLineIndex::line(std::size_t row) const {
    return Cursor(*this, row).line();
}

SparseLineIndex::Cursor::Cursor(const SparseLineIndex& index, std::size_t row)
    : index_(&index), row_(row), start_(nullptr) {
    if (atEnd()) {
        return;
    }
    start_ = index.begin_ + index.marks_[row / kRowsPerMark];
    for (std::size_t skipped = row % kRowsPerMark; skipped > 0; --skipped) {
        start_ = index.nextLineStart(findLineEndOrNul(start_, index.end_));
    }
    read();
}

void SparseLineIndex::Cursor::read() {
    const char* lineEnd = findLineEndOrNul(start_, index_->end_);
    line_ = std::string_view(start_, static_cast<std::size_t>(lineEnd - start_));
}

void SparseLineIndex::Cursor::next() {
    ++row_;
    if (atEnd()) {
        line_ = {};
        return;
    }
    start_ = index_->nextLineStart(start_ + line_.size());
    read();
}

}  // namespace veltrace
