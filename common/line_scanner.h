#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrace {

// The first CR, LF or NUL in [p, end), or end when there is none.
inline const char* findLineEndOrNul(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                         _mm_cmpeq_epi8(bytes, nul));
        if (const int mask = _mm_movemask_epi8(hits)) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n' && *p != '\0') {
        ++p;
    }
    return p;
}

// Splits a text that arrives in chunks into lines: a line ends at CR, LF or CR LF, the text
// ends at its first NUL, a last line without a line end is still a line and a line end at the
// very end gives no extra empty line. For every line it calls
//   onLine(start, end, head, headLength)
// with the line's byte range in the whole text (line end excluded) and its first bytes (up to
// kHeadSize of them), also when the line began in an earlier chunk.
template <typename OnLine>
class LineScanner {
public:
    static constexpr std::size_t kHeadSize = 8;

    explicit LineScanner(OnLine onLine) : onLine_(onLine) {}

    // Takes the next chunk; returns false once the text has ended at a NUL, after which no
    // further chunk is looked at.
    bool feed(const char* data, std::size_t size) {
        if (ended_) {
            return false;
        }
        const char* p = data;
        const char* const end = data + size;
        if (pendingCr_ && p < end) {
            pendingCr_ = false;
            if (*p == '\n') {
                ++p;
                lineStart_ = offset_ + 1;
            }
        }
        while (p < end) {
            const char* hit = findLineEndOrNul(p, end);
            if (hit == end) {
                break;
            }
            const std::uint64_t lineEnd = offset_ + static_cast<std::uint64_t>(hit - data);
            if (*hit == '\0') {
                if (lineEnd > lineStart_) {
                    emitLine(lineEnd, data);
                }
                ended_ = true;
                offset_ = lineEnd;
                return false;
            }
            emitLine(lineEnd, data);
            if (*hit == '\r') {
                if (hit + 1 < end) {
                    if (hit[1] == '\n') {
                        ++hit;
                    }
                } else {
                    pendingCr_ = true;
                }
            }
            p = hit + 1;
            lineStart_ = offset_ + static_cast<std::uint64_t>(p - data);
        }
        keepHead(data, size);
        offset_ += size;
        return true;
    }

    // Ends the text: a last line without a line end is reported now.
    void finish() {
        if (!ended_ && offset_ > lineStart_) {
            emitLine(offset_, nullptr);
        }
        ended_ = true;
    }

    // Where the text ended: the first NUL, or all bytes fed so far.
    std::uint64_t textEnd() const { return offset_; }

private:
    // Reports the line [lineStart_, lineEnd); data is the chunk being fed, or null at the end.
    void emitLine(std::uint64_t lineEnd, const char* data) {
        const std::size_t headLength =
            static_cast<std::size_t>(std::min<std::uint64_t>(lineEnd - lineStart_, kHeadSize));
        if (data != nullptr && lineStart_ >= offset_) {
            onLine_(lineStart_, lineEnd, data + (lineStart_ - offset_), headLength);
        } else {
            // The line began in an earlier chunk: its head so far is kept, the rest is here.
            if (data != nullptr && headLength_ < headLength) {
                std::memcpy(head_.data() + headLength_, data, headLength - headLength_);
            }
            onLine_(lineStart_, lineEnd, head_.data(), headLength);
        }
        headLength_ = 0;
    }

    // A line still open at the chunk's end keeps its first bytes for the chunks to come.
    void keepHead(const char* data, std::size_t size) {
        const std::uint64_t chunkEnd = offset_ + size;
        const std::uint64_t from = std::max(lineStart_, offset_);
        if (pendingCr_ || from >= chunkEnd || from >= lineStart_ + kHeadSize) {
            return;
        }
        const std::size_t take = static_cast<std::size_t>(
            std::min<std::uint64_t>(lineStart_ + kHeadSize - from, chunkEnd - from));
        std::memcpy(head_.data() + (from - lineStart_), data + (from - offset_), take);
        headLength_ = static_cast<std::size_t>(from - lineStart_) + take;
    }

    OnLine onLine_;
    std::array<char, kHeadSize> head_{};
    std::size_t headLength_ = 0;
    std::uint64_t offset_ = 0;     // text offset of the chunk being fed
    std::uint64_t lineStart_ = 0;  // text offset of the line not yet ended
    bool pendingCr_ = false;       // the last chunk ended with a CR that an LF may complete
    bool ended_ = false;
};

}  // namespace veltrace
