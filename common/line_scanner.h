#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace veltrace
