#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "log/scan/block_scan.h"

namespace veltrace {

// Which part of a file is read in blocks, how large they are and by how many workers.
struct BlockPlan {
    // Small enough that a block read stays in the core's cache while it is scanned.
    static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 18;

    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::size_t blockSize = kDefaultBlockSize;
    unsigned workers = 0;  // 0: one per core this process may run on
    // Blocks are read straight from the file's pages mapped into memory, with no copy; false
    // (or a file that cannot be mapped) copies each block into a buffer of its own.
    bool mapped = true;
};

// The cores this process may run on (its CPU affinity, so that `taskset` counts), at least one.
unsigned availableCores();

// Reads [begin, end) of a file in blocks on worker threads, each block with the few bytes
// around it that a scan looks at, and scans each one there. A file cut short meanwhile reads as
// if its text ended where its bytes end (mapped, the lost bytes read as NULs, which end the
// text); the scan results are then handed to
// the calling thread one by one in file order. With one worker, or one block, the calling thread
// reads and scans the blocks itself. The results live in slots that the caller keeps
// (slotCount of them): a slot is reused once its block has been stitched.
class BlockPipeline {
public:
    // On a worker: scan the block into the caller's slot.
    using Scan = std::function<void(std::size_t slot, const BlockBytes& block)>;
    // On the calling thread, in block order; false stops the reading. What it throws ends the
    // run and comes out of run.
    using Stitch = std::function<bool(std::size_t slot, std::size_t block)>;

    explicit BlockPipeline(const BlockPlan& plan);

    std::size_t slotCount() const { return slots_; }

    // A failed read ends the run with the error readErrorText.
    void run(int fd, const std::string& readErrorText, const Scan& scan,
             const Stitch& stitch) const;

private:
    BlockPlan plan_;
    unsigned workers_;
    std::size_t slots_;
};

}  // namespace veltrace
