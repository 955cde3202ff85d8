// Built for AVX-512BW and run only where the processor has it. Nothing here but the block loop and
// its masks, so that no shared inline function is compiled for AVX-512 and then used elsewhere.
#include <immintrin.h>

#include "log/scan/block_masks.h"
#include "log/scan/block_scan_loop.h"

namespace veltrace {

namespace {

// One load and four compares give the four masks of 64 bytes, straight into mask registers.
struct Avx512Masks {
    static inline __attribute__((always_inline)) BlockMasks of(const char* block) {
        const __m512i bytes = _mm512_loadu_si512(block);
        return {_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r')),
                _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n')),
                _mm512_cmpeq_epi8_mask(bytes, _mm512_setzero_si512()),
                _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('B'))};
    }
};

}  // namespace

BlockMasks fullBlockMasksAvx512(const char* block) {
    return Avx512Masks::of(block);
}

BlockLoopCounts scanBlockLoopAvx512(BlockScan& scan, const char* data, std::size_t size,
                                    std::uint64_t crBefore, std::uint64_t breaksBefore) {
    return scanBlockLoop<Avx512Masks>(scan, data, size, crBefore, breaksBefore);
}

}  // namespace veltrace
