#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace veltrace {

// Room for reads of a file at any offset, each placed so that its destination address and its
// file offset are equal modulo kAlignment. The kernel's copy from the page cache runs several
// times slower on some CPUs when source and destination are misaligned to each other, and a
// read of a log starts wherever a block, a message or a row happens to start.
class AlignedReadBuffer {
public:
    static constexpr std::size_t kAlignment = 64;
    // Room before every placed read for bytes the reader puts in front of it.
    static constexpr std::size_t kLead = kAlignment;

    AlignedReadBuffer() = default;
    explicit AlignedReadBuffer(std::size_t capacity) { reserve(capacity); }

    // Where to read size bytes of a file that start at offset, with kLead bytes of room before
    // it. Grows the buffer when needed; what an earlier place held is then gone.
    char* place(std::uint64_t offset, std::size_t size);

private:
    struct Free {
        void operator()(char* memory) const { std::free(memory); }
    };

    void reserve(std::size_t capacity);

    std::unique_ptr<char, Free> memory_;
    std::size_t capacity_ = 0;  // the largest read that fits at every offset
};

}  // namespace veltrace
