#pragma once

// The marker scan's block loop, built once for each kind of vector instructions. It calls no
// inline function of a shared header: a copy compiled for AVX2 could otherwise be picked by the
// linker for every caller.
#include "log/block_masks.h"
#include "log/marker_scanner.h"

namespace veltrace {

// Most blocks hold no "B" at a line's second character: for them the scan is a handful of
// vector compares and a popcount.
template <typename FullMasks>
void MarkerScanner::scanBlocksWith(std::size_t limit) {
    for (std::size_t block = 0; block < limit; block += 64) {
        const std::size_t blockSize = limit - block < 64 ? limit - block : 64;
        BlockMasks masks = blockSize == 64 ? FullMasks::of(window_ + block)
                                           : partialBlockMasks(window_ + block, blockSize);
        unsigned nulAt = 64;
        if (masks.nul != 0) [[unlikely]] {
            // The text ends at its first NUL: nothing after it counts.
            nulAt = static_cast<unsigned>(__builtin_ctzll(masks.nul));
            const std::uint64_t keep = (std::uint64_t{1} << nulAt) - 1;
            masks.cr &= keep;
            masks.lf &= keep;
            masks.b &= keep;
        }
        const std::uint64_t pairLf = masks.lf & ((masks.cr << 1) | crBefore_);
        const std::uint64_t ends = masks.cr | (masks.lf & ~pairLf);
        crBefore_ = (masks.cr >> (blockSize - 1)) & 1;

        for (std::uint64_t candidates = masks.b; candidates != 0; candidates &= candidates - 1) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(candidates));
            if (isMarkerAt(block + bit)) {
                const std::uint64_t endsBefore = ends & ((std::uint64_t{1} << bit) - 1);
                markerFound(block + bit, lineNumber_ + static_cast<std::uint64_t>(
                                                           __builtin_popcountll(endsBefore)));
            }
        }
        lineNumber_ += static_cast<std::uint64_t>(__builtin_popcountll(ends));
        if (const std::uint64_t breaks = masks.cr | masks.lf; breaks != 0) {
            lineStart_ =
                windowOffset_ + block + (63 - static_cast<unsigned>(__builtin_clzll(breaks))) + 1;
        }
        if (nulAt < 64) [[unlikely]] {
            finishText(windowOffset_ + block + nulAt);
            return;
        }
    }
}

}  // namespace veltrace
