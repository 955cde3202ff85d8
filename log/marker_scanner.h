#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "log/log_index.h"

namespace veltrace {

// Finds the messages of a log as it streams past: counts its lines, finds every marker line
// and the summary line two below it. It does not visit the lines one by one: line ends are
// counted with bit masks 64 bytes at a time, and only the places where a "B" follows the first
// character of a line, and the lines around a marker, are looked at closer.
class MarkerScanner {
public:
    // Bytes before and after a window position that the scan may read.
    static constexpr std::size_t kLookBehind = 2;
    static constexpr std::size_t kLookAhead = 8;

    // Called for each message's summary line, in message order: its byte range, and its bytes
    // when they lie in the window being scanned (else null).
    using OnSummary = std::function<void(std::size_t message, std::uint64_t start,
                                         std::uint64_t end, const char* bytes)>;

    MarkerScanner(std::vector<MessageRecord>& messages, OnSummary onSummary)
        : messages_(messages), onSummary_(std::move(onSummary)) {}

    // Scans the positions [0, limit) of a window that starts at text offset offset. The window
    // is readable from kLookBehind bytes before 0 up to size, and size - limit >= kLookAhead
    // unless the window ends the file (then limit == size). Returns false once the text has
    // ended at a NUL.
    bool scan(const char* window, std::size_t limit, std::size_t size, std::uint64_t offset);

    // Ends the text where the scan stopped: a last line without a line end is counted, and
    // markers still waiting for their summary line get none.
    void finish();

    std::uint64_t lineCount() const { return lineCount_; }
    std::uint64_t textEnd() const { return textEnd_; }

private:
    struct Waiting {
        std::size_t message;
        std::uint64_t summaryLine;
        std::uint64_t summaryStart;
        bool started;
    };

    void visitBlock(std::uint64_t candidates, std::uint64_t ends, std::size_t block);
    bool isMarkerAt(std::size_t at) const;
    void followSummaries(std::uint64_t line, std::size_t at);
    void summaryFound(const Waiting& waiting, std::uint64_t end);

    std::vector<MessageRecord>& messages_;
    OnSummary onSummary_;
    // Markers whose summary line is not complete yet: at most those of the current line and the
    // two before it.
    std::array<Waiting, 3> waiting_{};
    std::size_t waitingCount_ = 0;

    // The window being scanned.
    const char* window_ = nullptr;
    std::size_t windowSize_ = 0;
    std::uint64_t windowOffset_ = 0;

    std::uint64_t lineNumber_ = 0;  // line ends seen so far: the number of the current line
    std::uint64_t lineStart_ = 0;   // text offset where the current line starts
    std::uint64_t scanned_ = 0;     // text offset up to which the scan has come
    std::uint64_t crBefore_ = 0;    // 1 when the byte before the next block is a CR
    bool ended_ = false;
    std::uint64_t lineCount_ = 0;
    std::uint64_t textEnd_ = 0;
};

}  // namespace veltrace
