// Built for AVX2 and run only where the processor has it. Nothing here but the block loop and its
// masks, so that no shared inline function is compiled for AVX2 and then used elsewhere.
#include <immintrin.h>

#include "log/scan/block_masks.h"
#include "log/scan/block_scan_loop.h"

namespace veltrace {

namespace {

inline __attribute__((always_inline)) std::uint64_t maskOf(__m256i low, __m256i high, char c) {
    const __m256i wanted = _mm256_set1_epi8(c);
    const auto lowBits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto highBits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return lowBits | (static_cast<std::uint64_t>(highBits) << 32);
}

struct Avx2Masks {
    static inline __attribute__((always_inline)) BlockMasks of(const char* block) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
        return {maskOf(low, high, '\r'), maskOf(low, high, '\n'), maskOf(low, high, '\0'),
                maskOf(low, high, 'B')};
    }
};

}  // namespace

BlockMasks fullBlockMasksAvx2(const char* block) {
    return Avx2Masks::of(block);
}

BlockLoopCounts scanBlockLoopAvx2(BlockScan& scan, const char* data, std::size_t size,
                                  std::uint64_t crBefore, std::uint64_t breaksBefore) {
    return scanBlockLoop<Avx2Masks>(scan, data, size, crBefore, breaksBefore);
}

}  // namespace veltrace
