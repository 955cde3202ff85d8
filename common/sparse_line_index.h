#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace veltrace {

// The lines of a text that stays where it is (a mapped file), split as splitLineViews splits
// them: a line ends at CR, LF or CR LF and the text at its first NUL. Only every 64th line's
// start is kept, so a text of many short lines costs an eighth of a byte per line, and reaching
// any line steps over at most 63 others.
class SparseLineIndex {
public:
    // Called now and then while the text is read, with the bytes read so far.
    using Progress = std::function<void(std::size_t bytesRead)>;

    SparseLineIndex() = default;
    SparseLineIndex(std::string_view text, const Progress& progress);

    std::size_t lineCount() const { return lineCount_; }
    // Row must be below lineCount().
    std::string_view line(std::size_t row) const;
    // The length of the longest line.
    std::size_t longestLine() const { return longestLine_; }

    // The lines in order, each found from the end of the one before.
    class Cursor {
    public:
        explicit Cursor(const SparseLineIndex& index, std::size_t row = 0);
        bool atEnd() const { return row_ >= index_->lineCount_; }
        std::size_t row() const { return row_; }
        std::string_view line() const { return line_; }
        void next();

    private:
        void read();
        const SparseLineIndex* index_;
        std::size_t row_;
        const char* start_;
        std::string_view line_;
    };

private:
    friend class Cursor;
    static constexpr std::size_t kRowsPerMark = 64;
    // The start of the line after a line that ends at lineEnd.
    const char* nextLineStart(const char* lineEnd) const;

    const char* end_ = nullptr;
    std::vector<std::uint64_t> marks_;  // offsets of lines 0, 64, 128, ...
    const char* begin_ = nullptr;
    std::size_t lineCount_ = 0;
    std::size_t longestLine_ = 0;
};

}  // namespace veltrace
