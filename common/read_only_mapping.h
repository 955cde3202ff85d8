#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/unique_fd.h"

namespace veltrace {

// A regular file's bytes mapped read-only into memory: the system reads them when they are
// first looked at and may drop them again, so a file far larger than what the program keeps
// costs little. Another program may shorten the file meanwhile; reading a page that the file
// no longer holds then gives zero bytes instead of ending the program with SIGBUS, and the
// mapping tells that it was cut short.
class ReadOnlyMapping {
public:
    ReadOnlyMapping() = default;
    // Fails with the file-open error naming path; an empty file gives the empty text.
    explicit ReadOnlyMapping(const std::string& path);
    // The first size bytes of a file already open (the file keeps its own descriptor); the file
    // may hold fewer by now, which reads as a lost page. Fails with Error(failText).
    ReadOnlyMapping(int fd, std::size_t size, const std::string& failText);
    ReadOnlyMapping(ReadOnlyMapping&& other) noexcept;
    ReadOnlyMapping& operator=(ReadOnlyMapping&& other) noexcept;
    ReadOnlyMapping(const ReadOnlyMapping&) = delete;
    ReadOnlyMapping& operator=(const ReadOnlyMapping&) = delete;
    ~ReadOnlyMapping();

    std::string_view text() const { return {data_, size_}; }

    // Lets the system take back the memory of the pages that lie wholly before offset; reading
    // them again later reads them from the file again.
    void releaseBefore(std::size_t offset) const;
    // The same for the pages that lie wholly within [begin, end).
    void release(std::size_t begin, std::size_t end) const;
    // Maps the file's pages one by one, never a huge page at once: for a reader that gives
    // pages back as it goes, so that a page read again maps just that page.
    void useSmallPages() const;

    // Whether a page of the text was found missing from the file, so that zero bytes were read
    // in its place. Cheap: it asks no system call.
    bool pageLost() const;

    // Whether the file holds fewer bytes than were mapped, or a page was lost: the text no
    // longer is the file's.
    bool cutShort() const;

private:
    void map(std::size_t size, const std::string& failText);
    void unmap();

    UniqueFd fd_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    int guardSlot_ = -1;
};

}  // namespace veltrace
