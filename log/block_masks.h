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

using FullBlockMasks = BlockMasks (*)(const char* block);

// The masks of a full block of 64 bytes, with the widest vector instructions the processor has.
FullBlockMasks fullBlockMasks();

// The masks of a block of fewer than 64 bytes.
BlockMasks partialBlockMasks(const char* block, std::size_t size);

BlockMasks fullBlockMasksSse2(const char* block);
BlockMasks fullBlockMasksAvx2(const char* block);  // on x86-64 only

}  // namespace veltrace
