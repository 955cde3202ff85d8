#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "log/index/log_index.h"
#include "log/index/message_store.h"
#include "log/scan/block_consumer.h"
#include "log/scan/block_scan.h"
#include "scratch_dir.h"
#include "serial_marker_scanner.h"

namespace veltrace {
namespace {

struct SerialScan {
    std::vector<MessageRecord> records;
    std::uint64_t lineCount = 0;
    std::uint64_t textEnd = 0;
};

// The serial scan, over the whole text as one window.
SerialScan serialScan(std::string_view text) {
    SerialScan result;
    MarkerScanner scanner(result.records,
                          [](std::size_t, std::uint64_t, std::uint64_t, const char*) {});
    std::string window(MarkerScanner::kLookBehind, 'x');
    window.append(text);
    scanner.scan(window.data() + MarkerScanner::kLookBehind, text.size(), text.size(), 0, true);
    result.lineCount = scanner.lineCount();
    result.textEnd = scanner.textEnd();
    return result;
}

// Sees every block of the text once and checks what the index holds when a block is stitched.
class RecordingConsumer : public BlockConsumer {
public:
    RecordingConsumer(std::string_view text, const SerialScan& serial)
        : text_(text), serial_(serial) {}

    void consumeBlock(std::size_t block, std::uint64_t offset, std::string_view bytes,
                      const BlockMarkers&) override {
        const std::lock_guard lock(mutex_);
        EXPECT_EQ(bytes, text_.substr(offset, bytes.size()));
        blocks_.push_back({block, offset, bytes.size()});
    }

    void blockStitched(const LogIndex& index, std::size_t block, std::uint64_t offset,
                       std::string_view bytes) override {
        const std::lock_guard lock(mutex_);
        const std::size_t messageCount = index.messageCount();
        EXPECT_EQ(bytes, text_.substr(offset, bytes.size()));
        const auto seen = std::find_if(blocks_.begin(), blocks_.end(),
                                       [&](const Seen& s) { return s.block == block; });
        ASSERT_NE(seen, blocks_.end());
        EXPECT_EQ(seen->offset, covered_) << "blocks are stitched in order, without gaps";
        covered_ = seen->offset + seen->size;
        const auto before =
            std::count_if(serial_.records.begin(), serial_.records.end(),
                          [&](const MessageRecord& r) { return r.markerOffset + 1 < covered_; });
        EXPECT_EQ(messageCount, static_cast<std::size_t>(before));
    }

    std::uint64_t covered() const { return covered_; }

private:
    struct Seen {
        std::size_t block;
        std::uint64_t offset;
        std::size_t size;
    };
    std::string_view text_;
    const SerialScan& serial_;
    std::mutex mutex_;
    std::vector<Seen> blocks_;
    std::uint64_t covered_ = 0;
};

// Random logs made of the pieces that matter (line ends of every kind, NULs, markers and near
// misses, summary lines, long lines), read in blocks so small that every piece lies across
// block edges somewhere: the parallel scan gives exactly the serial scan's index and rows, with
// any number of workers and each loop of vector instructions that the processor has.
TEST(ParallelScan, GivesTheSerialScansIndexAndRowsForAnyBlockSizeAndWorkers) {
    using namespace std::string_literals;
    const std::string pieces[] = {
        "=BITM=",
        "xBITMy",
        "BITM",
        "=BITM",
        "\r",
        "\n",
        "\r\n",
        "\r\n",
        "\0"s,
        " 12:00:00.000  NT  1  0  0  Q.931  SETUP  x  ",
        "(=x) header line",
        "B",
        "BI",
        "  ",
        std::string(70, 'L'),
    };
    const std::size_t blockSizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 13, 64, 65, 127, 128, 1000};
    const BlockScanPath scanPaths[] = {BlockScanPath::Avx512, BlockScanPath::Avx2,
                                       BlockScanPath::Sse2};
    testing::ScratchDir dir;
    std::mt19937 random(1205);
    for (int round = 0; round < 150; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) {
            const auto& piece = pieces[random() % std::size(pieces)];
            text += piece == "\0"s && random() % 4 != 0 ? "\n"s : piece;  // NULs end texts: fewer
        }
        const std::string path = dir.write("log.txt", text);
        const SerialScan serial = serialScan(text);
        for (const unsigned workers : {1u, 2u, 3u, 8u}) {
            for (int pick = 0; pick < 2 * static_cast<int>(std::size(scanPaths)); ++pick) {
                const BlockScanPath scanPath =
                    scanPaths[static_cast<std::size_t>(pick) % std::size(scanPaths)];
                if (!blockScanPathAvailable(scanPath)) {
                    continue;
                }
                const std::size_t blockSize = blockSizes[random() % std::size(blockSizes)];
                SCOPED_TRACE(::testing::Message()
                             << "workers " << workers << ", blocks of " << blockSize << ", path "
                             << static_cast<int>(scanPath) << ", text "
                             << ::testing::PrintToString(text));
                RecordingConsumer consumer(text, serial);
                std::vector<std::string> rows;
                const LogIndex log = LogIndex::load(path, {},
                                                    [&](MessageNumber i, const SummaryRow& row) {
                                                        EXPECT_EQ(i.value, rows.size());
                                                        rows.emplace_back(row.begin(), row.end());
                                                    },
                                                    {blockSize, workers, &consumer, scanPath});
                EXPECT_EQ(log.lineCount(), serial.lineCount);
                EXPECT_EQ(log.textEnd().value, serial.textEnd);
                EXPECT_EQ(consumer.covered(), text.empty() ? 0 : serial.textEnd);
                ASSERT_EQ(log.messageCount(), serial.records.size());
                ASSERT_EQ(rows.size(), serial.records.size());
                for (std::size_t i = 0; i < serial.records.size(); ++i) {
                    const MessageRecord& expected = serial.records[i];
                    ASSERT_EQ(log.record(MessageNumber(i)), expected) << "message " << i;
                    EXPECT_EQ(rows[i], summaryRowText(text.substr(expected.summaryOffset,
                                                                  expected.summaryLength)));
                }
            }
        }
    }
}

// A long block whose first line ends come early: wherever in it the text's last line end, its
// marker or its NUL stands (in a full piece of 64 bytes or in the shorter last one), each loop
// counts the lines and finds the messages as the serial scan does.
TEST(ParallelScan, CountsLinesWhereverTheLastLineEndOfALongBlockStands) {
    using namespace std::string_literals;
    const std::string endings[] = {
        "\n", "\r\n", "\r", "\ntail", "\n\0after\n"s, "\n=BITM=\r\n(h)\r\n 12:00:00.000 x\r\n"};
    testing::ScratchDir dir;
    // The text ends in the second to fourth piece of 64 bytes, the first being the one with the
    // first line ends.
    for (std::size_t filler = 100; filler < 200; ++filler) {
        for (const std::string& ending : endings) {
            const std::string text = "a\r\nb\nc\r" + std::string(filler, 'L') + ending;
            const std::string path = dir.write("log.txt", text);
            const SerialScan serial = serialScan(text);
            for (const BlockScanPath scanPath :
                 {BlockScanPath::Avx512, BlockScanPath::Avx2, BlockScanPath::Sse2}) {
                if (!blockScanPathAvailable(scanPath)) {
                    continue;
                }
                SCOPED_TRACE(::testing::Message() << "path " << static_cast<int>(scanPath)
                                                  << ", text " << ::testing::PrintToString(text));
                const LogIndex log = LogIndex::load(path, {}, {}, {4096, 1, nullptr, scanPath});
                EXPECT_EQ(log.lineCount(), serial.lineCount);
                EXPECT_EQ(log.textEnd().value, serial.textEnd);
                ASSERT_EQ(log.messageCount(), serial.records.size());
                for (std::size_t i = 0; i < serial.records.size(); ++i) {
                    EXPECT_EQ(log.record(MessageNumber(i)), serial.records[i]);
                }
            }
        }
    }
}

// Records keep their full values across chunk and group edges, and where a message lies
// gigabytes from the first of its group or from its own summary line.
TEST(MessageStore, KeepsEveryRecordExactlyInSixteenBytesOrAside) {
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    MessageStore store;
    std::vector<MessageRecord> expected;
    std::uint64_t line = 1;
    std::uint64_t offset = 10;
    for (std::size_t i = 0; i < 300000; ++i) {
        const bool far = i % 997 == 5;
        line += far ? 5 * kGiB : 3 + i % 5;
        offset += far ? 5 * kGiB : 40 + i % 300;
        const std::uint64_t summary = offset + (i % 1999 == 7 ? 6 * kGiB : 20);
        expected.push_back({line, offset, summary, static_cast<std::uint32_t>(i % 100)});
        store.push_back({line, offset, offset, 0});
        store.setSummary(i, summary, static_cast<std::uint32_t>(i % 100));
    }
    ASSERT_EQ(store.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(store[i], expected[i]) << "record " << i;
        ASSERT_EQ(store.markerLine(i), expected[i].markerLine);
        ASSERT_EQ(store.markerOffset(i), expected[i].markerOffset);
    }
}

// A failed comparison of records names their fields rather than dumping their bytes.
TEST(MessageStore, RecordsPrintAsText) {
    EXPECT_EQ(::testing::PrintToString(MessageRecord{3, 120, 160, 42}),
              "{markerLine 3, markerOffset 120, summaryOffset 160, summaryLength 42}");
}

}  // namespace
}  // namespace veltrace
