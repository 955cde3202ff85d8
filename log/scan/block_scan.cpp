/*
 * Scans one block of a log for line ends and marker lines, which are lines whose second to fifth
 * characters are "BITM", without looking at any other block. scanBlockMarkers resets out, picks an
 * instruction set and runs the vector loop. The loop calls blockMarkerCandidate for each 'B' two
 * bytes after a break, and calls blockFirstLineEnds until three line ends are recorded. Each
 * candidate is checked and then followed to its summary line, the second line after the marker
 * line. If that runs past the block, the marker is left open; otherwise its time of day and, if
 * wanted, its row are filled in.
 */
#include "log/scan/block_scan.h"

#include <cstring>
#include <string_view>

#include "common/line_scanner.h"
#include "log/scan/block_scan_loop.h"

namespace veltrace {

// Carries the block, the rows flag and the output into the loop's out-of-line callbacks.
struct BlockScan {
    const BlockBytes& block;
    bool wantRows;
    BlockMarkers& out;
};

namespace {

struct Sse2Masks {
    static BlockMasks of(const char* piece) { return fullBlockMasksSse2(piece); }
};

BlockScanPath bestBlockScanPath() {
    // Worked out once, on the first call: AVX-512BW ranks above AVX2, and SSE2 is the fallback.
    static const BlockScanPath best = processorHasAvx512Bw() ? BlockScanPath::Avx512
                                      : processorHasAvx2()   ? BlockScanPath::Avx2
                                                             : BlockScanPath::Sse2;
    return best;
}

bool isBreak(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

// Where the line that ends at position at of the block goes on: after a CR LF pair, two on.
std::size_t nextLineStart(const BlockBytes& block, std::size_t at) {
    const std::size_t available = block.size + block.ahead;
    // A CR followed by an LF within the block or its look-ahead counts as one break, so the next
    // line starts two bytes on.
    return at +
           (block.data[at] == '\r' && at + 1 < available && block.data[at + 1] == '\n' ? 2 : 1);
}

// Follows a marker's way down to its summary line from position from as far as the block goes.
void followToSummary(const BlockBytes& block, std::size_t from, BlockMarker& marker) {
    std::size_t i = from;
    for (;;) {
        const char* found = i < block.size
                                ? findLineEndOrNul(block.data + i, block.data + block.size)
                                : block.data + block.size;
        const auto at = static_cast<std::size_t>(found - block.data);
        const bool textEnds = at < block.size ? *found == '\0' : block.last;
        // A block that is not last and has no break left leaves the marker open.
        if (at == block.size && !block.last) {
            marker.open = true;
            return;
        }
        const std::uint64_t lineEnd = block.offset + at;
        // Starting from 2, the marker line's end brings the count to 1, and the next line's end
        // brings it to 0 and sets summaryStart after it. The end after that becomes summaryEnd.
        if (marker.lineEndsToPass == 0) {
            marker.summaryEnd = lineEnd;
            return;
        }
        // If the text ends before the summary line, the summary is empty at that point.
        if (textEnds) {
            marker.summaryStart = lineEnd;
            marker.summaryEnd = lineEnd;
            marker.lineEndsToPass = 0;
            return;
        }
        i = nextLineStart(block, at);
        if (--marker.lineEndsToPass == 0) {
            marker.summaryStart = block.offset + i;
        }
    }
}

}  // namespace

void blockMarkerCandidate(BlockScan& scan, std::size_t at, std::uint64_t linesBefore) {
    // The "B" is the line's second character, and the line has at least six characters.
    const BlockBytes& block = scan.block;
    const char* p = block.data + at;
    // The file position must be at least 2 so that p[-2] is a file byte. The line must start at
    // at-1 with a non-break character, and p[4] must lie within the block or its look-ahead before
    // it is read.
    if (block.offset + at < 2 || (p[-2] != '\r' && p[-2] != '\n') || isBreak(p[-1]) ||
        at + 4 >= block.size + block.ahead || std::memcmp(p, "BITM", 4) != 0 || isBreak(p[4])) {
        return;
    }
    BlockMarker& marker = scan.out.markers.emplace_back(
        BlockMarker{block.offset + at - 1, linesBefore, 0, 0, 2, false});
    followToSummary(block, at + 4, marker);
    if (marker.open) {
        return;
    }
    const std::string_view summary(block.data + (marker.summaryStart - block.offset),
                                   marker.summaryEnd - marker.summaryStart);
    marker.timeOfDay = summaryTimeOfDay(summary);
    // Rows are added only for closed markers, so they follow those markers in order.
    if (scan.wantRows) {
        buildSummaryRow(summary, scan.out.rows.emplace_back());
    }
}

void blockFirstLineEnds(BlockScan& scan, std::size_t base, std::uint64_t ends) {
    BlockMarkers& out = scan.out;
    // Bits go from lowest to highest, so the earliest ends are kept; recording stops when the
    // three entries are full.
    for (; ends != 0 && out.firstEndCount < out.firstEnds.size(); ends &= ends - 1) {
        const std::size_t at = base + static_cast<std::size_t>(__builtin_ctzll(ends));
        out.firstEnds[out.firstEndCount++] = {scan.block.offset + at,
                                              scan.block.offset + nextLineStart(scan.block, at)};
    }
}

bool blockWantsFirstEnds(const BlockScan& scan) {
    return scan.out.firstEndCount < scan.out.firstEnds.size();
}

bool blockScanPathAvailable(BlockScanPath path) {
    switch (path) {
        case BlockScanPath::Avx512:
            return processorHasAvx512Bw();
        case BlockScanPath::Avx2:
            return processorHasAvx2();
        default:
            return true;
    }
}

void scanBlockMarkers(const BlockBytes& block, bool wantRows, BlockMarkers& out,
                      BlockScanPath path) {
    out.offset = block.offset;
    out.firstEndCount = 0;
    out.markers.clear();
    out.rows.clear();
    BlockScan scan{block, wantRows, out};
    auto isLineBreak = [](char c) { return c == '\r' || c == '\n'; };
    // A CR just before the block makes an LF at position 0 the second half of a pair. At the
    // file's start nothing counts as a CR.
    const std::uint64_t crBefore = block.offset > 0 && block.data[-1] == '\r' ? 1 : 0;
    // Bit 0 is the second byte before the block and bit 1 the byte before, which matches the
    // loop's shift of the breaks by two: with data[-1] an LF, a 'B' at position 1 is a candidate.
    const std::uint64_t breaksBefore =
        (isLineBreak(block.data[-2]) ? 1U : 0U) | (isLineBreak(block.data[-1]) ? 2U : 0U);
    BlockLoopCounts counts;
    // A named path that the processor lacks, or whose loop is not compiled in, runs the SSE2 loop.
    const bool named = path != BlockScanPath::Best && blockScanPathAvailable(path);
    switch (named ? path : bestBlockScanPath()) {
#if defined(VELTRACE_HAVE_AVX512_SCAN)
        case BlockScanPath::Avx512:
            counts = scanBlockLoopAvx512(scan, block.data, block.size, crBefore, breaksBefore);
            break;
#endif
#if defined(VELTRACE_HAVE_AVX2_SCAN)
        case BlockScanPath::Avx2:
            counts = scanBlockLoopAvx2(scan, block.data, block.size, crBefore, breaksBefore);
            break;
#endif
        default:
            counts = scanBlockLoop<Sse2Masks>(scan, block.data, block.size, crBefore, breaksBefore);
            break;
    }
    out.lineEnds = counts.lineEnds;
    out.lastLineStart = counts.lastBreakEnd == 0 ? 0 : block.offset + counts.lastBreakEnd;
    // nulAt is the block's size when the block has no NUL, so textEnd is then the block's end.
    out.textEnds = counts.nulAt < block.size || block.last;
    out.textEnd = block.offset + counts.nulAt;
}

}  // namespace veltrace
