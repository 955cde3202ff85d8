/*
 * Builds, for up to 64 bytes, four bitmasks that mark where CR, LF, NUL and 'B' stand, with bit i
 * for byte i. Full blocks go through SSE2 compares, or through the byte loop where SSE2 is not
 * compiled in. Short tails always use the byte loop. The two processor checks answer true only
 * where the matching wider loop is built in.
 */
#include "log/scan/block_masks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrace {

namespace {

#if defined(__SSE2__)
std::uint64_t maskOf(const __m128i (&bytes)[4], char c) {
    const __m128i wanted = _mm_set1_epi8(c);
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        // Each 16-byte compare gives 16 bits, shifted by 16 per part, so byte 20 (part 1, bit 4)
        // lands at bit 20.
        mask |= static_cast<std::uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[part], wanted))))
                << (16 * part);
    }
    return mask;
}
#endif

}  // namespace

BlockMasks partialBlockMasks(const char* block, std::size_t size) {
    BlockMasks masks;
    // size must be at most 64, since bit i is a shift of a 64-bit one by i.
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

BlockMasks fullBlockMasksSse2(const char* block) {
#if defined(__SSE2__)
    __m128i bytes[4];
    for (int part = 0; part < 4; ++part) {
        // Unaligned loads read all 64 bytes from block.
        bytes[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    }
    return {maskOf(bytes, '\r'), maskOf(bytes, '\n'), maskOf(bytes, '\0'), maskOf(bytes, 'B')};
#else
    return partialBlockMasks(block, 64);
#endif
}

bool processorHasAvx2() {
#if defined(VELTRACE_HAVE_AVX2_SCAN)
    // Without the AVX2 loop built in this is false, so that path is never chosen.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool processorHasAvx512Bw() {
#if defined(VELTRACE_HAVE_AVX512_SCAN)
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    return false;
#endif
}

}  // namespace veltrace
