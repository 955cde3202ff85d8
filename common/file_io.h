#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrace {

// The whole content of a regular file; fails with the file-open error naming path.
std::string readWholeFile(const std::string& path);

// Writes text to path, replacing the file; fails with the file-create error naming path.
void writeWholeFile(const std::string& path, std::string_view text);

// Reads [offset, offset + size) of an open file, or as much of it as the file holds: the number
// of bytes read, or -1 on a read error.
ssize_t readAt(int fd, char* into, std::size_t size, std::uint64_t offset);

}  // namespace veltrace
