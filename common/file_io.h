#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/unique_fd.h"

namespace veltrace {

// Opens the regular file at path for reading, with its state in info. Non-blocking, so that a
// named pipe is refused instead of hanging the open; reads of a regular file are not affected.
// Fails with FileOpenError naming path and why.
UniqueFd openRegularFile(const std::string& path, struct stat& info);

// The whole content of a regular file; fails with the file-open error naming path.
std::string readWholeFile(const std::string& path);

// Writes text to path, replacing the file; fails with the file-create error naming path.
void writeWholeFile(const std::string& path, std::string_view text);

// Reads [offset, offset + size) of an open file, or as much of it as the file holds: the number
// of bytes read, or -1 on a read error.
ssize_t readAt(int fd, char* into, std::size_t size, std::uint64_t offset);

}  // namespace veltrace
