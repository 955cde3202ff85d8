#pragma once

// The block scan's inner loop, built once for each kind of vector instructions. It calls no
// inline function of a shared header: a copy compiled for AVX2 could otherwise be picked by the
// linker for every caller.
#include <cstddef>
#include <cstdint>

#include "log/scan/block_masks.h"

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

// What the loop carries from one 64-byte piece to the next.
struct BlockLoopState {
    // Bit 0: the byte before the piece is a CR.
    std::uint64_t crBefore;
    // Bit 0: the second byte before the piece is a CR or LF; bit 1: the byte before it is.
    std::uint64_t breaksBefore;
    std::size_t nulAt;
    std::uint64_t lineEnds = 0;  // kept here, not in the counts returned, to stay in a register
    std::uint64_t lastBreaks = 0;
    std::size_t lastBreaksPiece = 0;
    bool wantsFirstEnds = true;
};

// Takes the masks of the piece at position piece, of pieceSize bytes; returns false where the
// text ends in it. Most pieces hold no NUL and no "B" at a line's second character: for them
// this is a few mask operations and a popcount, with no branch taken. A template of the masks'
// kind (each kind local to its file) so that every instruction set has its own copy.
template <typename FullMasks>
inline __attribute__((always_inline)) bool scanBlockPiece(BlockScan& scan, BlockMasks masks,
                                                          std::size_t piece, unsigned pieceSize,
                                                          BlockLoopState& state) {
    unsigned nulAt = 64;
    if (masks.nul != 0) [[unlikely]] {
        // The text ends at its first NUL: nothing after it counts.
        nulAt = static_cast<unsigned>(__builtin_ctzll(masks.nul));
        const std::uint64_t keep = (std::uint64_t{1} << nulAt) - 1;
        masks.cr &= keep;
        masks.lf &= keep;
        masks.b &= keep;
    }
    const std::uint64_t breaks = masks.cr | masks.lf;
    // An LF right after a CR ends no line of its own; the rest of the breaks each end one.
    const std::uint64_t ends = breaks ^ (masks.lf & ((masks.cr << 1) | state.crBefore));
    state.crBefore = (masks.cr >> (pieceSize - 1)) & 1;

    // A marker's "B" stands two bytes after a CR or LF.
    const std::uint64_t candidates = masks.b & ((breaks << 2) | state.breaksBefore);
    state.breaksBefore = breaks >> 62;
    if (candidates != 0) [[unlikely]] {
        for (std::uint64_t left = candidates; left != 0; left &= left - 1) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(left));
            const std::uint64_t endsBefore = ends & ((std::uint64_t{1} << bit) - 1);
            blockMarkerCandidate(
                scan, piece + bit,
                state.lineEnds + static_cast<std::uint64_t>(__builtin_popcountll(endsBefore)));
        }
    }
    if (state.wantsFirstEnds && ends != 0) [[unlikely]] {
        blockFirstLineEnds(scan, piece, ends);
        state.wantsFirstEnds = blockWantsFirstEnds(scan);
    }
    state.lineEnds += static_cast<std::uint64_t>(__builtin_popcountll(ends));
    // Where the last break stands is worked out once, after the loop.
    state.lastBreaksPiece = breaks != 0 ? piece : state.lastBreaksPiece;
    state.lastBreaks = breaks != 0 ? breaks : state.lastBreaks;
    if (nulAt < 64) [[unlikely]] {
        state.nulAt = piece + nulAt;
        return false;
    }
    return true;
}

// The loop over a block's full 64-byte pieces and its last, shorter one. FullMasks::of gives the
// masks of 64 bytes with the processor's vector instructions.
template <typename FullMasks>
BlockLoopCounts scanBlockLoop(BlockScan& scan, const char* data, std::size_t size,
                              std::uint64_t crBefore, std::uint64_t breaksBefore) {
    BlockLoopState state{crBefore, breaksBefore, size};
    const std::size_t fullEnd = size & ~std::size_t{63};
    bool going = true;
    for (std::size_t piece = 0; going && piece < fullEnd; piece += 64) {
        going = scanBlockPiece<FullMasks>(scan, FullMasks::of(data + piece), piece, 64, state);
    }
    if (going && fullEnd < size) {
        const auto tailSize = static_cast<unsigned>(size - fullEnd);
        scanBlockPiece<FullMasks>(scan, partialBlockMasks(data + fullEnd, tailSize), fullEnd,
                                  tailSize, state);
    }
    BlockLoopCounts counts{state.lineEnds, 0, state.nulAt};
    if (state.lastBreaks != 0) {
        counts.lastBreakEnd = state.lastBreaksPiece +
                              (63 - static_cast<unsigned>(__builtin_clzll(state.lastBreaks))) + 1;
    }
    return counts;
}

// crBefore: 1 when the byte before the block is a CR; breaksBefore: bit 0 set when the second
// byte before the block is a CR or LF, bit 1 when the byte before it is.
BlockLoopCounts scanBlockLoopAvx2(BlockScan& scan, const char* data, std::size_t size,
                                  std::uint64_t crBefore, std::uint64_t breaksBefore);
BlockLoopCounts scanBlockLoopAvx512(BlockScan& scan, const char* data, std::size_t size,
                                    std::uint64_t crBefore, std::uint64_t breaksBefore);

}  // namespace veltrace
