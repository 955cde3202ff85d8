#include "common/read_only_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "common/error.h"
#include "common/unique_fd.h"

namespace veltrace {

ReadOnlyMapping::ReadOnlyMapping(const std::string& path) {
    // Non-blocking, so that a named pipe is refused instead of hanging the open.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw Error(fileOpenErrorText(path));
    }
    if (info.st_size == 0) {
        return;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapped == MAP_FAILED) {
        throw Error(fileOpenErrorText(path));
    }
    data_ = static_cast<const char*>(mapped);
    size_ = size;
}

ReadOnlyMapping::ReadOnlyMapping(ReadOnlyMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ReadOnlyMapping& ReadOnlyMapping::operator=(ReadOnlyMapping&& other) noexcept {
    if (this != &other) {
        unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ReadOnlyMapping::~ReadOnlyMapping() {
    unmap();
}

void ReadOnlyMapping::unmap() {
    if (data_ != nullptr) {
        ::munmap(const_cast<char*>(data_), size_);
    }
    data_ = nullptr;
    size_ = 0;
}

void ReadOnlyMapping::releaseBefore(std::size_t offset) const {
    const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t length = std::min(offset, size_) / pageSize * pageSize;
    if (length > 0) {
        ::madvise(const_cast<char*>(data_), length, MADV_DONTNEED);
    }
}

}  // namespace veltrace
