#include "log/marker_scanner.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrace {

namespace {

struct BlockMasks {
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    std::uint64_t nul = 0;
    std::uint64_t b = 0;
};

#if defined(__SSE2__)
std::uint64_t maskOf(__m128i bytes[4], char c) {
    const __m128i wanted = _mm_set1_epi8(c);
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        mask |= static_cast<std::uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[part], wanted))))
                << (16 * part);
    }
    return mask;
}
#endif

BlockMasks masksOf(const char* block, std::size_t size) {
    BlockMasks masks;
#if defined(__SSE2__)
    if (size == 64) {
        __m128i bytes[4];
        for (int part = 0; part < 4; ++part) {
            bytes[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        }
        masks.cr = maskOf(bytes, '\r');
        masks.lf = maskOf(bytes, '\n');
        masks.nul = maskOf(bytes, '\0');
        masks.b = maskOf(bytes, 'B');
        return masks;
    }
#endif
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        switch (block[i]) {
            case '\r':
                masks.cr |= bit;
                break;
            case '\n':
                masks.lf |= bit;
                break;
            case '\0':
                masks.nul |= bit;
                break;
            case 'B':
                masks.b |= bit;
                break;
            default:
                break;
        }
    }
    return masks;
}

bool isBreak(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

std::uint64_t bitsBelow(unsigned bit) {
    return (std::uint64_t{1} << bit) - 1;
}

}  // namespace

bool MarkerScanner::scan(const char* window, std::size_t limit, std::size_t size,
                         std::uint64_t offset) {
    if (ended_) {
        return false;
    }
    window_ = window;
    windowSize_ = size;
    windowOffset_ = offset;
    for (std::size_t block = 0; block < limit; block += 64) {
        const std::size_t blockSize = std::min<std::size_t>(64, limit - block);
        BlockMasks masks = masksOf(window + block, blockSize);
        if (masks.nul != 0) [[unlikely]] {
            // The text ends at its first NUL: nothing after it counts.
            const unsigned at = static_cast<unsigned>(__builtin_ctzll(masks.nul));
            const std::uint64_t keep = bitsBelow(at);
            masks.cr &= keep;
            masks.lf &= keep;
            masks.b &= keep;
            ended_ = true;
            textEnd_ = offset + block + at;
        }
        const std::uint64_t pairLf = masks.lf & ((masks.cr << 1) | crBefore_);
        const std::uint64_t ends = masks.cr | (masks.lf & ~pairLf);
        crBefore_ = blockSize == 64 ? masks.cr >> 63 : (masks.cr >> (blockSize - 1)) & 1;

        if (masks.b != 0 || (waitingCount_ != 0 && ends != 0)) {
            visitBlock(masks.b, ends, block);
        }
        lineNumber_ += static_cast<std::uint64_t>(__builtin_popcountll(ends));
        if (const std::uint64_t breaks = masks.cr | masks.lf; breaks != 0) {
            lineStart_ = offset + block + (63 - static_cast<unsigned>(__builtin_clzll(breaks))) + 1;
        }
        if (ended_) [[unlikely]] {
            return false;
        }
    }
    scanned_ = offset + limit;
    return true;
}

void MarkerScanner::visitBlock(std::uint64_t candidates, std::uint64_t ends, std::size_t block) {
    // Line ends and "B"s in the order they stand, so a marker and its summary line two lines
    // further down can share a block.
    std::uint64_t line = lineNumber_;  // the line at the current position
    for (std::uint64_t events = candidates | ends; events != 0; events &= events - 1) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctzll(events));
        const std::size_t at = block + bit;
        if ((ends >> bit) & 1) {
            followSummaries(line, at);
            ++line;
        } else if (isMarkerAt(at)) {
            messages_.push_back({line, windowOffset_ + at - 1, 0, 0});
            waiting_[waitingCount_++] = {messages_.size() - 1, line + 2, 0, false};
        }
    }
}

bool MarkerScanner::isMarkerAt(std::size_t at) const {
    // The "B" is the line's second character, and the line has at least six characters.
    const char* p = window_ + at;
    return windowOffset_ + at >= 2 && (p[-2] == '\r' || p[-2] == '\n') && !isBreak(p[-1]) &&
           at + 4 < windowSize_ && std::memcmp(p, "BITM", 4) == 0 && !isBreak(p[4]);
}

void MarkerScanner::followSummaries(std::uint64_t line, std::size_t at) {
    for (std::size_t k = 0; k < waitingCount_;) {
        Waiting& waiting = waiting_[k];
        if (!waiting.started && line + 1 == waiting.summaryLine) {
            const bool crLf =
                window_[at] == '\r' && at + 1 < windowSize_ && window_[at + 1] == '\n';
            waiting.summaryStart = windowOffset_ + at + (crLf ? 2 : 1);
            waiting.started = true;
        } else if (waiting.started && line == waiting.summaryLine) {
            summaryFound(waiting, windowOffset_ + at);
            std::copy(waiting_.begin() + k + 1, waiting_.begin() + waitingCount_,
                      waiting_.begin() + k);
            --waitingCount_;
            continue;
        }
        ++k;
    }
}

void MarkerScanner::summaryFound(const Waiting& waiting, std::uint64_t end) {
    MessageRecord& record = messages_[waiting.message];
    record.summaryOffset = waiting.summaryStart;
    record.summaryLength =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(end - waiting.summaryStart, UINT32_MAX));
    const bool inWindow =
        waiting.summaryStart >= windowOffset_ && end <= windowOffset_ + windowSize_;
    onSummary_(waiting.message, record.summaryOffset, record.summaryOffset + record.summaryLength,
               inWindow ? window_ + (waiting.summaryStart - windowOffset_) : nullptr);
}

void MarkerScanner::finish() {
    if (!ended_) {
        textEnd_ = scanned_;
    }
    ended_ = true;
    const bool lastLineOpen = textEnd_ > lineStart_;
    lineCount_ = lineNumber_ + (lastLineOpen ? 1 : 0);
    for (std::size_t k = 0; k < waitingCount_; ++k) {
        const Waiting& waiting = waiting_[k];
        if (waiting.started && lastLineOpen && waiting.summaryLine == lineNumber_) {
            summaryFound(waiting, textEnd_);  // the last line, without a line end
        } else {
            MessageRecord& record = messages_[waiting.message];
            record.summaryOffset = textEnd_;
            record.summaryLength = 0;
            onSummary_(waiting.message, textEnd_, textEnd_, nullptr);
        }
    }
    waitingCount_ = 0;
}

}  // namespace veltrace
