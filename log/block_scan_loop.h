#pragma once

// The block scan's inner loop, built once for each kind of vector instructions. It calls no
// inline function of a shared header: a copy compiled for AVX2 could otherwise be picked by the
// linker for every caller.
#include <cstddef>
#include <cstdint>

#include "log/block_masks.h"

namespace veltrace {

struct BlockScan;

// What the loop counted in a block: its line ends, the position after its last CR or LF (0 when
// it has none) and the position of its first NUL (the block's size when it has none).
struct BlockLoopCounts {
    std::uint64_t lineEnds = 0;
    std::size_t lastBreakEnd = 0;
    std::size_t nulAt = 0;
};

// Out of line, in block_scan.cpp: a "B" at position at, with linesBefore line ends before it;
// and the line ends of the 64 bytes from base while the scan still wants the block's first ones.
void blockMarkerCandidate(BlockScan& scan, std::size_t at, std::uint64_t linesBefore);
void blockFirstLineEnds(BlockScan& scan, std::size_t base, std::uint64_t ends);
bool blockWantsFirstEnds(const BlockScan& scan);

// Most 64-byte pieces hold no "B" at a line's second character: for them the scan is a handful
// of vector compares and a popcount.
template <typename FullMasks>
BlockLoopCounts scanBlockLoop(BlockScan& scan, const char* data, std::size_t size,
                              std::uint64_t crBefore, std::uint64_t breaksBefore) {
    BlockLoopCounts counts;
    counts.nulAt = size;
    bool wantsFirstEnds = true;
    for (std::size_t piece = 0; piece < size; piece += 64) {
        const std::size_t pieceSize = size - piece < 64 ? size - piece : 64;
        BlockMasks masks = pieceSize == 64 ? FullMasks::of(data + piece)
                                           : partialBlockMasks(data + piece, pieceSize);
        unsigned nulAt = 64;
        if (masks.nul != 0) [[unlikely]] {
            // The text ends at its first NUL: nothing after it counts.
            nulAt = static_cast<unsigned>(__builtin_ctzll(masks.nul));
            const std::uint64_t keep = (std::uint64_t{1} << nulAt) - 1;
            masks.cr &= keep;
            masks.lf &= keep;
            masks.b &= keep;
        }
        const std::uint64_t pairLf = masks.lf & ((masks.cr << 1) | crBefore);
        const std::uint64_t ends = masks.cr | (masks.lf & ~pairLf);
        crBefore = (masks.cr >> (pieceSize - 1)) & 1;

        // A marker's "B" stands two bytes after a CR or LF.
        const std::uint64_t breaks = masks.cr | masks.lf;
        const std::uint64_t markerPlaces = (breaks << 2) | breaksBefore;
        breaksBefore = breaks >> 62;
        for (std::uint64_t candidates = masks.b & markerPlaces; candidates != 0;
             candidates &= candidates - 1) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(candidates));
            const std::uint64_t endsBefore = ends & ((std::uint64_t{1} << bit) - 1);
            blockMarkerCandidate(
                scan, piece + bit,
                counts.lineEnds + static_cast<std::uint64_t>(__builtin_popcountll(endsBefore)));
        }
        if (ends != 0 && wantsFirstEnds) [[unlikely]] {
            blockFirstLineEnds(scan, piece, ends);
            wantsFirstEnds = blockWantsFirstEnds(scan);
        }
        counts.lineEnds += static_cast<std::uint64_t>(__builtin_popcountll(ends));
        if (breaks != 0) {
            counts.lastBreakEnd = piece + (63 - static_cast<unsigned>(__builtin_clzll(breaks))) + 1;
        }
        if (nulAt < 64) [[unlikely]] {
            counts.nulAt = piece + nulAt;
            return counts;
        }
    }
    return counts;
}

// crBefore: 1 when the byte before the block is a CR; breaksBefore: bit 0 set when the second
// byte before the block is a CR or LF, bit 1 when the byte before it is.
BlockLoopCounts scanBlockLoopAvx2(BlockScan& scan, const char* data, std::size_t size,
                                  std::uint64_t crBefore, std::uint64_t breaksBefore);

}  // namespace veltrace
