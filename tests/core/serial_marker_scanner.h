#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "log/index/message_store.h"

namespace veltrace {

// The tests' reference for the block scan, written apart from it: a serial scan that finds the
// messages of a log as it streams past in windows. It counts its lines, finds every marker line
// and the summary line two below it. It does not visit the lines one by one: line ends are
// counted with bit masks 64 bytes at a time, and only the places where a "B" follows the first
// character of a line, and the lines just below a marker, are looked at closer.
class MarkerScanner {
public:
    // Bytes before and after a window position that the marker test may read.
    static constexpr std::size_t kLookBehind = 2;
    static constexpr std::size_t kLookAhead = 8;

    // Called for each message's summary line, in message order: its byte range (empty at the
    // text's end when the marker has no summary line), and its bytes when they lie in the
    // window being scanned (else null).
    using OnSummary = std::function<void(std::size_t message, std::uint64_t start,
                                         std::uint64_t end, const char* bytes)>;

    MarkerScanner(std::vector<MessageRecord>& messages, OnSummary onSummary)
        : messages_(messages), onSummary_(std::move(onSummary)) {}

    // Scans the positions [0, limit) of a window that starts at text offset offset. The window
    // is readable from kLookBehind bytes before 0 up to size, and size - limit >= kLookAhead
    // unless atEnd: the window then ends the file and limit == size. Returns false once the
    // text has ended (at a NUL or at the end of the file).
    bool scan(const char* window, std::size_t limit, std::size_t size, std::uint64_t offset,
              bool atEnd);

    std::uint64_t lineCount() const { return lineCount_; }
    std::uint64_t textEnd() const { return textEnd_; }

private:
    // A marker's way down to its summary line, which may go on in the next window.
    struct SummarySearch {
        std::size_t message;
        int lineEndsToPass;          // before the summary line starts
        bool afterCr;                // the last line end passed was a CR
        std::uint64_t summaryStart;  // once lineEndsToPass is 0
        std::uint64_t resumeAt;      // text offset where the search goes on
    };

    void scanBlocks(std::size_t limit);
    void markerFound(std::size_t at, std::uint64_t line);
    bool isMarkerAt(std::size_t at) const;
    // Follows the search as far as the window allows; true when its summary line is known.
    bool advance(SummarySearch& search);
    void resumeSearches();
    void summaryFound(std::size_t message, std::uint64_t start, std::uint64_t end);
    void finishText(std::uint64_t end);

    std::vector<MessageRecord>& messages_;
    OnSummary onSummary_;
    // Searches that ran into the end of a window: a summary line that straddles two windows
    // and the markers of the lines just before it.
    std::array<SummarySearch, 4> searches_{};
    std::size_t searchCount_ = 0;

    // The window being scanned.
    const char* window_ = nullptr;
    std::size_t windowSize_ = 0;
    std::uint64_t windowOffset_ = 0;
    bool atEnd_ = false;

    std::uint64_t lineNumber_ = 0;  // line ends seen so far: the number of the current line
    std::uint64_t lineStart_ = 0;   // text offset where the current line starts
    std::uint64_t crBefore_ = 0;    // 1 when the byte before the next block is a CR
    bool ended_ = false;
    std::uint64_t lineCount_ = 0;
    std::uint64_t textEnd_ = 0;
};

}  // namespace veltrace
