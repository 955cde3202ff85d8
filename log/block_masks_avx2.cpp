// Built with AVX2 enabled; called only where the processor has it.
#include <immintrin.h>

#include "log/block_masks.h"

namespace veltrace {

namespace {

// Compares the 64 bytes with c in two halves of 32. Each movemask gives one bit per byte, and the
// high half is shifted to bits 32 to 63, so bit i stands for byte i of the block.
std::uint64_t maskOf(__m256i low, __m256i high, char c) {
    const __m256i wanted = _mm256_set1_epi8(c);
    const auto lowBits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto highBits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return lowBits | (static_cast<std::uint64_t>(highBits) << 32);
}

}  // namespace

BlockMasks fullBlockMasksAvx2(const char* block) {
    // The loads are unaligned, so block needs no 32-byte alignment, but all 64 bytes must be
    // readable.
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    return {maskOf(low, high, '\r'), maskOf(low, high, '\n'), maskOf(low, high, '\0'),
            maskOf(low, high, 'B')};
}

}  // namespace veltrace
