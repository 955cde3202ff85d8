#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrace {

// One bit per byte of the block (at most 64 bytes): set where the byte may end a line or the
// text, that is at every byte of code 13 or below. CR, LF and NUL are among them; the few other
// control characters are told apart by the caller, which keeps this test to two operations.
inline std::uint64_t lineBreakCandidates(const char* block, std::size_t size) {
#if defined(__SSE2__)
    if (size == 64) {
        const __m128i cr = _mm_set1_epi8('\r');
        std::uint64_t mask = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
            const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(bytes, cr), cr);
            mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(low)))
                    << (16 * part);
        }
        return mask;
    }
#endif
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(block[i]) <= '\r') {
            mask |= std::uint64_t{1} << i;
        }
    }
    return mask;
}

// The first CR, LF or NUL in [p, end), or end when there is none.
inline const char* findLineEndOrNul(const char* p, const char* end) {
    while (end - p >= 64) {
        if (const std::uint64_t low = lineBreakCandidates(p, 64); low != 0) {
            for (std::uint64_t mask = low; mask != 0; mask &= mask - 1) {
                const char* hit = p + __builtin_ctzll(mask);
                if (*hit == '\r' || *hit == '\n' || *hit == '\0') {
                    return hit;
                }
            }
        }
        p += 64;
    }
    while (p < end && *p != '\r' && *p != '\n' && *p != '\0') {
        ++p;
    }
    return p;
}

// A line found by LineScanner: its byte range in the whole text (line end excluded), its first
// bytes, and the whole line when it lies in the chunk being fed (else null).
struct ScannedLine {
    std::uint64_t start;
    std::uint64_t end;
    std::string_view head;
    const char* data;

    std::uint64_t length() const { return end - start; }
};

// Splits a text that arrives in chunks into lines: a line ends at CR, LF or CR LF, the text
// ends at its first NUL, a last line without a line end is still a line and a line end at the
// very end gives no extra empty line. Calls onLine(const ScannedLine&) for every line, in
// order, also when a line or its CR LF straddles chunks. Nothing is allocated.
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
        // The hot loop keeps its state in locals, which the compiler can hold in registers.
        const std::uint64_t offset = offset_;
        std::uint64_t lineStart = lineStart_;
        std::uint64_t afterCr = afterCr_;
        for (std::size_t block = 0; block < size; block += 64) {
            const std::size_t blockSize = std::min<std::size_t>(64, size - block);
            std::uint64_t mask = lineBreakCandidates(data + block, blockSize);
            while (mask != 0) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctzll(mask));
                mask &= mask - 1;
                const std::size_t at = block + bit;
                const char c = data[at];
                if (c != '\r' && c != '\n' && c != '\0') [[unlikely]] {
                    continue;
                }
                const std::uint64_t where = offset + at;
                if (c == '\n' && where == afterCr) {  // the LF of a CR LF pair from the last chunk
                    lineStart = where + 1;
                    continue;
                }
                if (c == '\0') [[unlikely]] {
                    lineStart_ = lineStart;
                    if (where > lineStart) {
                        emitLine(where, data);
                    }
                    ended_ = true;
                    offset_ = where;
                    return false;
                }
                if (lineStart >= offset) [[likely]] {
                    const char* line = data + (lineStart - offset);
                    const std::size_t length = static_cast<std::size_t>(where - lineStart);
                    onLine_(ScannedLine{lineStart, where,
                                        std::string_view(line, std::min(length, kHeadSize)), line});
                } else {
                    lineStart_ = lineStart;
                    emitLine(where, data);
                }
                lineStart = where + 1;
                if (c == '\r') {
                    if (at + 1 < size && data[at + 1] == '\n') {
                        // The pair's LF is consumed here: one step per CR LF line end.
                        lineStart = where + 2;
                        if (bit + 1 < 64) {
                            mask &= ~(std::uint64_t{1} << (bit + 1));
                        } else {
                            afterCr = where + 1;
                        }
                    } else {
                        afterCr = where + 1;
                    }
                }
            }
        }
        lineStart_ = lineStart;
        afterCr_ = afterCr;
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
            const char* line = data + (lineStart_ - offset_);
            onLine_(ScannedLine{lineStart_, lineEnd, std::string_view(line, headLength), line});
        } else {
            // The line began in an earlier chunk: its head so far is kept, the rest is here.
            if (data != nullptr && headLength_ < headLength) {
                std::memcpy(head_.data() + headLength_, data, headLength - headLength_);
            }
            onLine_(ScannedLine{lineStart_, lineEnd, std::string_view(head_.data(), headLength),
                                nullptr});
        }
        headLength_ = 0;
    }

    // A line still open at the chunk's end keeps its first bytes for the chunks to come.
    void keepHead(const char* data, std::size_t size) {
        const std::uint64_t chunkEnd = offset_ + size;
        const std::uint64_t from = std::max(lineStart_, offset_);
        if (from >= chunkEnd || from >= lineStart_ + kHeadSize) {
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
    std::uint64_t offset_ = 0;            // text offset of the chunk being fed
    std::uint64_t lineStart_ = 0;         // text offset of the line not yet ended
    std::uint64_t afterCr_ = UINT64_MAX;  // text offset just after the last CR
    bool ended_ = false;
};

}  // namespace veltrace
