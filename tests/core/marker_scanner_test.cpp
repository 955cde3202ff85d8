#include "serial_marker_scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/line_list.h"
#include "log/row/summary_row.h"
#include "log/scan/block_masks.h"

namespace veltrace {
namespace {

struct Found {
    std::uint64_t lineCount = 0;
    std::vector<std::uint64_t> markers;
    std::vector<std::string> summaries;

    bool operator==(const Found&) const = default;
};

// What the scan must find, taken line by line from the split text.
Found expected(std::string_view text) {
    const auto lines = splitLineViews(text);
    Found found;
    found.lineCount = lines.size();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (isMarkerLine(lines[i])) {
            found.markers.push_back(i);
            found.summaries.emplace_back(i + 2 < lines.size() ? lines[i + 2] : "");
        }
    }
    return found;
}

// Feeds the text through windows of at most chunk new bytes each, the way a log is read.
Found scanned(std::string_view text, std::size_t chunk) {
    std::vector<MessageRecord> records;
    Found found;
    // The callback receives each summary as a byte range of the whole text, in message order;
    // bytes, when not null, must hold exactly that range.
    MarkerScanner scanner(records, [&](std::size_t message, std::uint64_t start, std::uint64_t end,
                                       const char* bytes) {
        EXPECT_EQ(message, found.summaries.size());
        const std::string_view summary = text.substr(start, end - start);
        if (bytes != nullptr) {
            EXPECT_EQ(std::string_view(bytes, end - start), summary);
        }
        found.summaries.emplace_back(summary);
    });
    constexpr std::size_t kBack = MarkerScanner::kLookBehind;
    constexpr std::size_t kAhead = MarkerScanner::kLookAhead;
    std::vector<char> buffer(kBack + kAhead + chunk);
    char* const window = buffer.data() + kBack;
    std::size_t filled = 0;
    std::size_t read = 0;
    std::uint64_t offset = 0;
    for (bool goesOn = true; goesOn;) {
        // Tops the window up to chunk new bytes plus the look-ahead; got is 0 only once the text
        // is used up, which makes the call the last one.
        const std::size_t got = std::min(chunk + kAhead - filled, text.size() - read);
        std::memcpy(window + filled, text.data() + read, got);
        read += got;
        filled += got;
        const bool atEnd = got == 0;
        // Bytes past limit stay unscanned this round so the scanner can look up to kLookAhead
        // bytes beyond it; at the end all filled bytes are scanned. With chunk 9 and 9 +
        // kLookAhead bytes filled, limit is 9.
        const std::size_t limit = atEnd ? filled : filled - std::min(filled, kAhead);
        goesOn = scanner.scan(window, limit, filled, offset, atEnd);
        if (goesOn) {
            // Keeps the last kLookBehind scanned bytes before the window and the unscanned tail at
            // its start, then advances offset by limit so the window's byte 0 is text byte offset.
            std::memmove(buffer.data(), window + limit - kBack, filled - limit + kBack);
            filled -= limit;
            offset += limit;
        }
    }
    found.lineCount = scanner.lineCount();
    for (const auto& record : records) {
        found.markers.push_back(record.markerLine);
    }
    return found;
}

// Random texts made of the pieces that matter (line ends of every kind, NULs, markers and near
// misses, long lines), cut into windows of many sizes: the scan agrees with the line-by-line
// reading everywhere, at every window boundary.
TEST(MarkerScanner, AgreesWithTheLineByLineReadingForAnyWindowSize) {
    using namespace std::string_literals;
    const std::string pieces[] = {
        "=BITM=",
        "xBITMy",
        "BITM",
        "=BITM",
        "\r",
        "\n",
        "\r\n",
        "\0"s,
        " 12:00  NT  1  0  0  A  B  x",
        "(=x) header line",
        "B",
        "BI",
        "  ",
        std::string(70, 'L'),
    };
    std::mt19937 random(1205);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            const auto& piece = pieces[random() % std::size(pieces)];
            // A NUL is kept on one draw in four; otherwise a line feed takes its place.
            text += piece == "\0"s && random() % 4 != 0 ? "\n"s : piece;  // NULs end texts: fewer
        }
        const Found reference = expected(text);
        // Sizes from 1 byte up put window boundaries inside every piece, between CR and LF and
        // inside a marker included.
        for (const std::size_t chunk : {1u, 2u, 3u, 9u, 64u, 100u, 4096u}) {
            ASSERT_EQ(scanned(text, chunk), reference)
                << "chunk " << chunk << ", text " << ::testing::PrintToString(text);
        }
    }
}

}  // namespace
}  // namespace veltrace

namespace veltrace {
namespace {

// The vector masks, whichever the processor runs, match the byte-by-byte ones.
TEST(MarkerScanner, BlockMasksAgreeAcrossInstructionSets) {
    std::mt19937 random(64);
    // 0xFF is drawn as well as the line-end, NUL and B bytes, so bytes with the high bit set are
    // compared too.
    const char bytes[] = {'\r', '\n', '\0', 'B', 'x', ' ', '\xff'};
    for (int round = 0; round < 500; ++round) {
        char block[64];
        for (char& c : block) {
            c = bytes[random() % std::size(bytes)];
        }
        const BlockMasks reference = partialBlockMasks(block, 64);
        // SSE2 is always tried; the wider variants only when the processor reports them, since
        // their instructions would fault otherwise.
        std::vector<BlockMasks (*)(const char*)> variants = {fullBlockMasksSse2};
        if (processorHasAvx2()) {
            variants.push_back(fullBlockMasksAvx2);
        }
        if (processorHasAvx512Bw()) {
            variants.push_back(fullBlockMasksAvx512);
        }
        for (const auto variant : variants) {
            const BlockMasks masks = variant(block);
            EXPECT_EQ(masks.cr, reference.cr);
            EXPECT_EQ(masks.lf, reference.lf);
            EXPECT_EQ(masks.nul, reference.nul);
            EXPECT_EQ(masks.b, reference.b);
        }
    }
}

}  // namespace
}  // namespace veltrace
