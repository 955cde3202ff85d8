#include "common/aligned_read_buffer.h"

#include <algorithm>
#include <new>

namespace veltrace {

namespace {

// A whole page, so that the buffer's start is aligned however large kAlignment grows.
constexpr std::size_t kPageAlignment = 4096;

}  // namespace

void AlignedReadBuffer::reserve(std::size_t capacity) {
    const std::size_t bytes = kLead + (kAlignment - 1) + capacity;
    const std::size_t rounded = (bytes + kPageAlignment - 1) / kPageAlignment * kPageAlignment;
    void* const memory = std::aligned_alloc(kPageAlignment, rounded);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    memory_.reset(static_cast<char*>(memory));
    capacity_ = capacity;
}

char* AlignedReadBuffer::place(std::uint64_t offset, std::size_t size) {
    if (!memory_ || size > capacity_) {
        reserve(std::max(size, 2 * capacity_));  // doubling: few reallocations for growing reads
    }
    return memory_.get() + kLead + static_cast<std::size_t>(offset % kAlignment);
}

}  // namespace veltrace
