#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "log/row/summary_row.h"
#include "log/row/time_line.h"

namespace veltrace {

// One block of the log's bytes as a worker has read it. The bytes [data - kLookBehind, data) are
// the file's bytes before the block ('x' before the file's start), and ahead bytes after the
// block are the file's next ones, as far as the scanned range reaches.
struct BlockBytes {
    static constexpr std::size_t kLookBehind = 2;
    static constexpr std::size_t kLookAhead = 8;

    std::size_t number = 0;    // blocks before this one in the scanned range
    std::uint64_t offset = 0;  // of the block's first byte in the file
    const char* data = nullptr;
    std::size_t size = 0;
    std::size_t ahead = 0;
    bool last = false;  // the scanned range, or the file, ends with this block
};

// A line end inside a block: where the line ends and where the next one starts (after a CR LF
// pair, two bytes on).
struct LineEnd {
    std::uint64_t at;
    std::uint64_t nextStart;
};

// A marker line found in a block, with the way to its summary line as far as the block goes.
struct BlockMarker {
    std::uint64_t markerOffset;
    std::uint64_t linesBefore;  // line ends in the block before the marker line
    std::uint64_t summaryStart;
    std::uint64_t summaryEnd;
    int lineEndsToPass;  // before the summary line starts; 0 once summaryStart is known
    bool open;           // the summary line ends beyond the block
    std::uint32_t timeOfDay = kNoTime;  // of the summary line, once it is in the block
};

// What a block holds for the index, found without looking at any other block: its line ends
// counted, its first three line ends (the ones that a marker of an earlier block may still be
// waiting for), its marker lines, and where the text ends when it ends here.
struct BlockMarkers {
    std::uint64_t offset = 0;
    std::uint64_t lineEnds = 0;
    bool textEnds = false;
    std::uint64_t textEnd = 0;
    std::uint64_t lastLineStart = 0;  // after the last CR or LF of the block; 0 when it has none
    std::array<LineEnd, 3> firstEnds{};
    std::size_t firstEndCount = 0;
    std::vector<BlockMarker> markers;
    // With rows wanted: the row of each marker whose summary line lies in the block, in order.
    std::vector<SummaryRow> rows;
};

// Which vector instructions the scan's loop uses: the widest that the processor has, or one
// named (for tests that compare the loops with each other).
enum class BlockScanPath { Best, Avx512, Avx2, Sse2 };
bool blockScanPathAvailable(BlockScanPath path);

// Scans one block on its own; out is reused from block to block.
void scanBlockMarkers(const BlockBytes& block, bool wantRows, BlockMarkers& out,
                      BlockScanPath path = BlockScanPath::Best);

}  // namespace veltrace
