#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrace {

// Where in a block of 64 bytes the bytes that the marker scan cares about stand, one bit each.
struct BlockMasks {
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    std::uint64_t nul = 0;
    std::uint64_t b = 0;
};

// The masks of a block of fewer than 64 bytes.
BlockMasks partialBlockMasks(const char* block, std::size_t size);

// The masks of a full block of 64 bytes, with SSE2 or, where the processor has them, AVX2 or
// AVX-512BW.
BlockMasks fullBlockMasksSse2(const char* block);
BlockMasks fullBlockMasksAvx2(const char* block);
BlockMasks fullBlockMasksAvx512(const char* block);
bool processorHasAvx2();
bool processorHasAvx512Bw();

}  // namespace veltrace
