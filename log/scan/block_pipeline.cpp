#include "log/scan/block_pipeline.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/aligned_read_buffer.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/read_only_mapping.h"

namespace veltrace {

namespace {

constexpr std::size_t kNoBlock = SIZE_MAX;

// Mapped pages of blocks already handed back are given back to the system in steps of this
// many bytes, so that reading a large file keeps few of its pages in the process.
constexpr std::uint64_t kReleaseStep = std::uint64_t{256} << 10;

struct Slot {
    AlignedReadBuffer buffer;
    std::size_t block = kNoBlock;  // the block whose scan is done here
    std::exception_ptr error;
};

}  // namespace

unsigned availableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

BlockPipeline::BlockPipeline(const BlockPlan& plan)
    : plan_(plan),
      workers_(plan.workers != 0 ? plan.workers : availableCores()),
      slots_(4 * std::size_t{workers_}) {
    plan_.blockSize = std::max<std::size_t>(plan_.blockSize, 1);
}

void BlockPipeline::run(int fd, const std::string& readErrorText, const Scan& scan,
                        const Stitch& stitch) const {
    if (plan_.end <= plan_.begin) {
        return;
    }
    constexpr std::size_t kBehind = BlockBytes::kLookBehind;
    constexpr std::size_t kAhead = BlockBytes::kLookAhead;
    const std::uint64_t length = plan_.end - plan_.begin;
    const std::size_t blockSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(plan_.blockSize, length));
    const std::size_t blockCount = static_cast<std::size_t>((length + blockSize - 1) / blockSize);
    const std::size_t slotCount = std::min(slots_, blockCount);

    std::vector<Slot> slots(slotCount);
    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable blockDone;
    std::size_t next = 0;      // the next block a worker takes
    std::size_t stitched = 0;  // blocks handed back so far
    bool stop = false;

    // Mapping the file costs a few system calls and spares a copy of every byte; a block at the
    // file's start, with nothing before it to look behind at, is copied.
    std::optional<ReadOnlyMapping> mapping;
    if (plan_.mapped && plan_.end > kBehind) {
        try {
            mapping.emplace(fd, static_cast<std::size_t>(plan_.end), readErrorText);
            mapping->useSmallPages();
        } catch (const Error&) {
            // A file that cannot be mapped is copied block by block.
        }
    }
    std::uint64_t released = plan_.begin / kReleaseStep * kReleaseStep;
    auto releaseStitched = [&](std::size_t number) {
        // Up to a step's edge before the next block's look-behind, which would map its page
        // again.
        const std::uint64_t done = plan_.begin + std::uint64_t{number + 1} * blockSize;
        const std::uint64_t upTo =
            done > kBehind ? (done - kBehind) / kReleaseStep * kReleaseStep : 0;
        if (mapping && upTo > released) {
            mapping->release(static_cast<std::size_t>(released), static_cast<std::size_t>(upTo));
            released = upTo;
        }
    };

    auto readAndScan = [&](std::size_t number, Slot& slot) {
        const std::uint64_t offset = plan_.begin + std::uint64_t{number} * blockSize;
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, plan_.end - offset));
        if (mapping && offset >= kBehind) {
            BlockBytes block;
            block.number = number;
            block.offset = offset;
            block.data = mapping->text().data() + offset;
            block.size = size;
            block.ahead = static_cast<std::size_t>(
                std::min<std::uint64_t>(kAhead, plan_.end - offset - size));
            block.last = offset + size == plan_.end;
            scan(static_cast<std::size_t>(&slot - slots.data()), block);
            return;
        }
        const std::uint64_t readFrom = offset >= kBehind ? offset - kBehind : 0;
        const std::size_t before = static_cast<std::size_t>(offset - readFrom);
        char* const into = slot.buffer.place(readFrom, kBehind + blockSize + kAhead);
        std::memset(into - (kBehind - before), 'x', kBehind - before);
        const std::size_t wanted = before + static_cast<std::size_t>(std::min<std::uint64_t>(
                                                size + kAhead, plan_.end - offset));
        const ssize_t got = readAt(fd, into, wanted, readFrom);
        if (got < 0) {
            throw Error(readErrorText);
        }
        const std::size_t afterStart =
            static_cast<std::size_t>(got) > before ? static_cast<std::size_t>(got) - before : 0;
        BlockBytes block;
        block.number = number;
        block.offset = offset;
        block.data = into + before;
        // A file that got shorter since the plan ends where its bytes end.
        block.size = std::min(size, afterStart);
        block.ahead = afterStart - block.size;
        block.last = block.size < size || offset + size == plan_.end;
        scan(static_cast<std::size_t>(&slot - slots.data()), block);
    };

    const unsigned workerCount = static_cast<unsigned>(std::min<std::size_t>(workers_, blockCount));
    if (workerCount == 1) {
        // One worker would only take turns with this thread: the blocks are scanned here.
        for (std::size_t number = 0; number < blockCount; ++number) {
            readAndScan(number, slots[0]);
            if (!stitch(0, number)) {
                return;
            }
            releaseStitched(number);
        }
        return;
    }

    auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            workReady.wait(
                lock, [&] { return stop || (next < blockCount && next < stitched + slotCount); });
            if (stop) {
                return;
            }
            const std::size_t number = next++;
            Slot& slot = slots[number % slotCount];
            lock.unlock();
            std::exception_ptr error;
            try {
                readAndScan(number, slot);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            slot.error = error;
            slot.block = number;
            blockDone.notify_all();
        }
    };

    std::vector<std::jthread> workers;
    auto stopWorkers = [&] {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        workReady.notify_all();
        workers.clear();
    };
    struct StopOnExit {
        decltype(stopWorkers)& stopNow;
        ~StopOnExit() { stopNow(); }
    } stopOnExit{stopWorkers};
    for (unsigned w = 0; w < workerCount; ++w) {
        workers.emplace_back(work);
    }

    for (std::size_t number = 0; number < blockCount; ++number) {
        Slot& slot = slots[number % slotCount];
        {
            std::unique_lock lock(mutex);
            blockDone.wait(lock, [&] { return slot.block == number; });
            if (slot.error) {
                std::rethrow_exception(slot.error);
            }
        }
        const bool goOn = stitch(static_cast<std::size_t>(&slot - slots.data()), number);
        {
            const std::lock_guard lock(mutex);
            slot.block = kNoBlock;
            stitched = number + 1;
        }
        workReady.notify_all();
        if (!goOn) {
            return;
        }
        releaseStitched(number);
    }
}

}  // namespace veltrace
