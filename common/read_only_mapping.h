#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrace {

// A regular file's bytes mapped read-only into memory: the system reads them when they are
// first looked at and may drop them again, so a file far larger than what the program keeps
// costs little. The file must not shrink while it is mapped: map only a file of the program's
// own that nobody rewrites in place.
class ReadOnlyMapping {
public:
    ReadOnlyMapping() = default;
    // Fails with the file-open error naming path; an empty file gives the empty text.
    explicit ReadOnlyMapping(const std::string& path);
    ReadOnlyMapping(ReadOnlyMapping&& other) noexcept;
    ReadOnlyMapping& operator=(ReadOnlyMapping&& other) noexcept;
    ReadOnlyMapping(const ReadOnlyMapping&) = delete;
    ReadOnlyMapping& operator=(const ReadOnlyMapping&) = delete;
    ~ReadOnlyMapping();

    std::string_view text() const { return {data_, size_}; }

    // Lets the system take back the memory of the pages that lie wholly before offset; reading
    // them again later reads them from the file again.
    void releaseBefore(std::size_t offset) const;

private:
    void unmap();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace veltrace
