/*
 * Maps files read-only and survives their truncation. Each mapping registers its address range in
 * a fixed table of 32 slots. A SIGBUS handler, installed once per process, maps an anonymous zero
 * page over a lost page inside a registered range and flags that slot. Bus errors elsewhere go to
 * the previous action. unmap leaves the table before munmap, and cutShort combines the flag with
 * an fstat size check.
 */
#include "common/read_only_mapping.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include "common/error.h"
#include "common/file_io.h"

namespace veltrace {

namespace {

// The address ranges of the mappings; the bus error handler may read them at any moment, so
// they are plain atomics in a fixed table.
struct GuardedRange {
    // A mapping claims a slot by flipping taken with a compare-exchange, so concurrent mappings
    // get distinct slots.
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> pageLost{false};
};

// At most 32 mappings can exist at once; mapping a 33rd fails with its failText.
constexpr std::size_t kGuardedRanges = 32;
std::array<GuardedRange, kGuardedRanges> guardedRanges;
std::uintptr_t pageSize = 4096;
// The action that was in place before, kept so that unrelated bus errors are handled as before.
struct sigaction previousBusAction {};

// A read of a mapped page that the file no longer holds raises SIGBUS. Within one of the
// mappings, a page of zero bytes takes the lost page's place and the read goes on; any other
// bus error is handled as before this handler came.
void onBusError(int signalNumber, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardedRange& range : guardedRanges) {
        // A free slot has begin and end both 0, so no address falls in it.
        if (address >= range.begin.load() && address < range.end.load()) {
            // Rounds down to the page start, which relies on the page size being a power of two.
            void* const page = reinterpret_cast<void*>(address & ~(pageSize - 1));
            // MAP_FIXED puts zeros in place of the lost page. Returning from the handler repeats
            // the read, which now reads zeros. If this mmap fails, the loop and then the previous
            // action take over.
            if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
                MAP_FAILED) {
                range.pageLost.store(true);
                return;
            }
        }
    }
    if ((previousBusAction.sa_flags & SA_SIGINFO) != 0) {
        previousBusAction.sa_sigaction(signalNumber, info, context);
    } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signalNumber);
    } else {
        // Returning repeats the faulting read, which then ends the program as it would have.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(signalNumber, &fallback, nullptr);
    }
}

void installBusErrorHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        // pageSize is set before the handler is installed, so the handler never sees the 4096
        // default replaced halfway.
        pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousBusAction);
    });
}

int takeGuardSlot(const char* data, std::size_t size) {
    for (std::size_t slot = 0; slot < guardedRanges.size(); ++slot) {
        GuardedRange& range = guardedRanges[slot];
        bool free = false;
        // free starts as false, so the exchange succeeds only on a slot not taken.
        if (range.taken.compare_exchange_strong(free, true)) {
            range.pageLost.store(false);
            range.end.store(reinterpret_cast<std::uintptr_t>(data) + size);
            range.begin.store(reinterpret_cast<std::uintptr_t>(data));
            return static_cast<int>(slot);
        }
    }
    return -1;
}

void releaseGuardSlot(int slot) {
    GuardedRange& range = guardedRanges[static_cast<std::size_t>(slot)];
    // The range stops matching before the slot becomes free for another mapping.
    range.begin.store(0);
    range.end.store(0);
    range.taken.store(false);
}

}  // namespace

ReadOnlyMapping::ReadOnlyMapping(const std::string& path) {
    struct stat info {};
    fd_ = openRegularFile(path, info);
    // An empty file is not mapped at all; its text is the empty view.
    if (info.st_size != 0) {
        map(static_cast<std::size_t>(info.st_size), fileOpenErrorText(path));
    }
}

ReadOnlyMapping::ReadOnlyMapping(int fd, std::size_t size, const std::string& failText)
    : fd_(::fcntl(fd, F_DUPFD_CLOEXEC, 0)) {
    if (!fd_) {
        throw Error(failText);
    }
    if (size != 0) {
        map(size, failText);
    }
}

void ReadOnlyMapping::map(std::size_t size, const std::string& failText) {
    // The handler is in place before any page of the new mapping can be read.
    installBusErrorHandler();
    void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_.get(), 0);
    if (mapped == MAP_FAILED) {
        throw Error(failText);
    }
    data_ = static_cast<const char*>(mapped);
    size_ = size;
    guardSlot_ = takeGuardSlot(data_, size_);
    // With every slot taken, the fresh mapping is undone so nothing unguarded remains.
    if (guardSlot_ < 0) {
        unmap();
        throw Error(failText);
    }
}

// The source is left with a null pointer and slot -1, so its destructor unmaps nothing.
ReadOnlyMapping::ReadOnlyMapping(ReadOnlyMapping&& other) noexcept
    : fd_(std::move(other.fd_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      guardSlot_(std::exchange(other.guardSlot_, -1)) {}

ReadOnlyMapping& ReadOnlyMapping::operator=(ReadOnlyMapping&& other) noexcept {
    if (this != &other) {
        // This object's own mapping and slot are released before it takes over the other's.
        unmap();
        fd_ = std::move(other.fd_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        guardSlot_ = std::exchange(other.guardSlot_, -1);
    }
    return *this;
}

ReadOnlyMapping::~ReadOnlyMapping() {
    unmap();
}

void ReadOnlyMapping::unmap() {
    // The range leaves the guard before its addresses may be given to another mapping.
    if (guardSlot_ >= 0) {
        releaseGuardSlot(guardSlot_);
    }
    if (data_ != nullptr) {
        ::munmap(const_cast<char*>(data_), size_);
    }
    guardSlot_ = -1;
    data_ = nullptr;
    size_ = 0;
}

void ReadOnlyMapping::releaseBefore(std::size_t offset) const {
    release(0, offset);
}

void ReadOnlyMapping::release(std::size_t begin, std::size_t end) const {
    const auto page = static_cast<std::size_t>(pageSize);
    // Only whole pages are given back: with 4096-byte pages, [100, 9000) rounds to [4096, 8192),
    // one page.
    const std::size_t first = (begin + page - 1) / page * page;
    // end is clamped to the mapped size, so an end past the mapping releases nothing beyond it.
    const std::size_t last = std::min(end, size_) / page * page;
    if (first < last) {
        ::madvise(const_cast<char*>(data_) + first, last - first, MADV_DONTNEED);
    }
}

void ReadOnlyMapping::useSmallPages() const {
    if (size_ > 0) {
        ::madvise(const_cast<char*>(data_), size_, MADV_NOHUGEPAGE);
    }
}

bool ReadOnlyMapping::pageLost() const {
    return guardSlot_ >= 0 && guardedRanges[static_cast<std::size_t>(guardSlot_)].pageLost.load();
}

// A lost page answers at once. Otherwise the file's current size is compared with the mapped size,
// and a failing fstat also counts as cut short. A default-built mapping, with no descriptor,
// answers false.
bool ReadOnlyMapping::cutShort() const {
    if (pageLost()) {
        return true;
    }
    struct stat info {};
    return fd_ &&
           (::fstat(fd_.get(), &info) != 0 || static_cast<std::size_t>(info.st_size) < size_);
}

}  // namespace veltrace
