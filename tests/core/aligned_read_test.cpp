/*
 * Tests reads that place file bytes at addresses aligned like their file offsets: readAt into
 * every destination alignment, AlignedReadBuffer giving such addresses with kLead writable bytes
 * before them, and BlockPipeline blocks with their look-behind, look-ahead and alignment, mapped
 * or copied and with one or two workers. Start offsets cover every residue modulo kAlign, both
 * near the file start and across the first 4096-byte boundary. A last test shortens the file after
 * the pipeline's range is fixed and checks each block's text ends at the new end. The data comes
 * from numberedBytes, so a shift of even one byte changes what is read.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/aligned_read_buffer.h"
#include "common/file_io.h"
#include "common/unique_fd.h"
#include "log/scan/block_pipeline.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

constexpr std::size_t kAlign = AlignedReadBuffer::kAlignment;

// Bytes that differ from their neighbours, so that a shifted or misplaced read shows.
std::string numberedBytes(std::size_t size) {
    // Each byte takes bits 16 and up of a linear congruential state, so neighbouring bytes rarely
    // repeat.
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245 + 12345;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

std::size_t addressMod(const char* p) {
    return reinterpret_cast<std::uintptr_t>(p) % kAlign;
}

class AlignedReads : public ::testing::Test {
protected:
    // The file is written and opened once per test; ASSERT_TRUE stops the test if it cannot be
    // opened.
    void SetUp() override {
        path_ = dir_.write("bytes.bin", text_);
        fd_ = UniqueFd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd_);
    }

    // File offsets of every alignment, near the start, around a page boundary and near the end.
    static std::vector<std::uint64_t> offsets() {
        std::vector<std::uint64_t> all;
        for (std::uint64_t base : {std::uint64_t{0}, std::uint64_t{4096 - kAlign}}) {
            for (std::uint64_t k = 0; k < 2 * kAlign; ++k) {
                all.push_back(base + k);
            }
        }
        return all;
    }

    testing::ScratchDir dir_;
    // The file ends 77 bytes into its fourth page, so it does not end on a boundary.
    const std::string text_ = numberedBytes(3 * 4096 + 77);
    std::string path_;
    UniqueFd fd_;
};

TEST_F(AlignedReads, ReadAtFillsEveryDestinationFromEveryOffset) {
    std::vector<char> memory(4096 + 3 * kAlign);
    // base is the next aligned address strictly after data(), even when data() is already aligned,
    // so into[-1] stays inside memory.
    char* const base = memory.data() + (kAlign - addressMod(memory.data()));
    for (std::size_t dest = 0; dest < kAlign; ++dest) {
        for (const std::uint64_t offset : offsets()) {
            const std::size_t size = 4096 + 5;  // crosses a page of the file
            // Guard bytes of 0x7f show any write before or after the requested range.
            std::fill(memory.begin(), memory.end(), '\x7f');
            char* const into = base + dest;
            ASSERT_EQ(readAt(fd_.get(), into, size, offset), static_cast<ssize_t>(size));
            ASSERT_EQ(std::string_view(into, size), std::string_view(text_).substr(offset, size))
                << "destination " << dest << ", offset " << offset;
            EXPECT_EQ(into[-1], '\x7f');
            EXPECT_EQ(into[size], '\x7f');
        }
    }
    // Past the end it reads what there is, and nothing from beyond the end.
    char tail[16];
    // A read starting three bytes before the end returns 3; a read starting past the end returns
    // 0.
    EXPECT_EQ(readAt(fd_.get(), tail, sizeof tail, text_.size() - 3), 3);
    EXPECT_EQ(std::string_view(tail, 3), std::string_view(text_).substr(text_.size() - 3));
    EXPECT_EQ(readAt(fd_.get(), tail, sizeof tail, text_.size() + 100), 0);
}

TEST_F(AlignedReads, BufferPlacesEachReadAtItsOffsetsAlignmentWithRoomBefore) {
    AlignedReadBuffer buffer;
    // Growing sizes, so that the buffer is also replaced by larger ones along the way.
    std::size_t size = 1;
    for (const std::uint64_t offset : offsets()) {
        // Sizes grow as 3, 7, 15 and so on, capped at what the file holds after the offset.
        size = std::min<std::size_t>(size * 2 + 1, text_.size() - offset);
        char* const into = buffer.place(offset, size);
        ASSERT_EQ(addressMod(into), offset % kAlign) << "offset " << offset;
        // Writing 'x' into the kLead bytes before the placed read checks that this room belongs to
        // the buffer.
        std::fill(into - AlignedReadBuffer::kLead, into, 'x');  // the room before is the buffer's
        ASSERT_EQ(readAt(fd_.get(), into, size, offset), static_cast<ssize_t>(size));
        EXPECT_EQ(std::string_view(into, size), std::string_view(text_).substr(offset, size));
    }
}

// Every block's bytes, look-behind and look-ahead included, as the file holds them, read to an
// address aligned as its file offset, for ranges starting at every alignment.
TEST_F(AlignedReads, PipelineBlocksHoldTheFileBytesAtEveryAlignment) {
    constexpr std::size_t kBehind = BlockBytes::kLookBehind;
    const std::string_view text(text_);
    for (const bool mapped : {true, false}) {
        for (const unsigned workers : {1U, 2U}) {
            for (const std::size_t blockSize : {std::size_t{97}, std::size_t{1000}}) {
                for (const std::uint64_t begin : offsets()) {
                    // The range spans two and a half blocks plus 3 bytes, so the last block is
                    // partial: with 97-byte blocks, 242 + 3 = 245 bytes, or two blocks and 51
                    // bytes.
                    const std::uint64_t end =
                        std::min<std::uint64_t>(begin + 5 * blockSize / 2 + 3, text.size());
                    const BlockPipeline pipeline({begin, end, blockSize, workers, mapped});
                    std::mutex mutex;
                    std::vector<std::string> faults;
                    std::uint64_t covered = begin;
                    pipeline.run(
                        fd_.get(), "read failed",
                        [&](std::size_t, const BlockBytes& block) {
                            std::string fault;
                            // Near the file start, fewer than kBehind file bytes exist; the test
                            // expects the rest of the look-behind, before the file start, to be
                            // 'x'.
                            const std::size_t behind =
                                std::min<std::uint64_t>(kBehind, block.offset);
                            const std::string expectedBehind =
                                std::string(kBehind - behind, 'x') +
                                std::string(text.substr(block.offset - behind, behind));
                            if (std::string_view(block.data - kBehind, kBehind) != expectedBehind) {
                                fault += " look-behind";
                            }
                            if (std::string_view(block.data, block.size + block.ahead) !=
                                text.substr(block.offset, block.size + block.ahead)) {
                                fault += " bytes";
                            }
                            // Look-ahead reaches kLookAhead bytes past the block or stops at the
                            // range end, whichever comes first.
                            if (block.offset + block.size + block.ahead !=
                                std::min<std::uint64_t>(
                                    block.offset + block.size + BlockBytes::kLookAhead, end)) {
                                fault += " look-ahead size";
                            }
                            if (addressMod(block.data) != block.offset % kAlign) {
                                fault += " alignment";
                            }
                            if (!fault.empty()) {
                                // With two workers, the block callback may run at the same time on
                                // different threads, so faults is guarded.
                                const std::lock_guard lock(mutex);
                                faults.push_back("block at " + std::to_string(block.offset) + ":" +
                                                 fault);
                            }
                        },
                        [&](std::size_t, std::size_t block) {
                            // The second callback must see blocks in index order, each starting
                            // where the previous one ended.
                            EXPECT_EQ(covered, begin + block * blockSize);
                            covered = std::min<std::uint64_t>(covered + blockSize, end);
                            return true;
                        });
                    // Reaching end shows every block was reported.
                    EXPECT_EQ(covered, end);
                    EXPECT_TRUE(faults.empty())
                        << (mapped ? "mapped" : "copied") << ", begin " << begin << ", block size "
                        << blockSize << ", " << workers << " workers:" << faults.front();
                }
            }
        }
    }
}

// A file cut short after its blocks were planned: the workers meet pages the file no longer
// holds. Each block's text (up to its first NUL or its end) is the file's, and the text ends
// where the file now ends, whether the blocks are mapped or copied.
TEST(BlockPipelineOnAFileCutShort, TextEndsWhereTheFileEndsAndNothingCrashes) {
    // Letters 'a' to 'w' repeat with no NUL, so a NUL in a block can only come from bytes past the
    // file's new end.
    std::string text(5 * 4096 + 300, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>('a' + i % 23);
    }
    for (const bool mapped : {true, false}) {
        // One cut falls 100 bytes into the second page and the other on the boundary after the
        // third page.
        for (const std::uint64_t cutAt : {std::uint64_t{4096 + 100}, std::uint64_t{3 * 4096}}) {
            testing::ScratchDir dir;
            const std::string path = dir.write("cut.log", text);
            const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_TRUE(fd);
            // The file is shortened after it is opened and before the run, while the range still
            // spans the original size.
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cutAt)), 0);
            std::mutex mutex;
            std::vector<std::string> faults;
            const BlockPipeline pipeline({0, text.size(), 1000, 2, mapped});
            pipeline.run(
                fd.get(), "read failed",
                [&](std::size_t, const BlockBytes& block) {
                    const std::string_view bytes(block.data, block.size);
                    // find gives npos when a block holds no NUL, and min then takes the whole
                    // block.
                    const std::size_t textSize = std::min(bytes.find('\0'), bytes.size());
                    const std::uint64_t textEnd = block.offset + textSize;
                    // With the cut at 4196, the block at 4000 must end its text at 4196, the block
                    // at 5000 must hold no text, and the block at 0 must hold all its 1000 bytes.
                    const std::uint64_t expectedEnd =
                        std::clamp(cutAt, block.offset, block.offset + block.size);
                    if (textEnd != expectedEnd ||
                        bytes.substr(0, textSize) !=
                            std::string_view(text).substr(block.offset, textSize)) {
                        const std::lock_guard lock(mutex);
                        faults.push_back("block at " + std::to_string(block.offset) +
                                         ": text ends at " + std::to_string(textEnd));
                    }
                },
                [](std::size_t, std::size_t) { return true; });
            EXPECT_TRUE(faults.empty())
                << (mapped ? "mapped" : "copied") << ", cut at " << cutAt << ": " << faults.front();
        }
    }
}

}  // namespace
}  // namespace veltrace
