#pragma once

#include <string>
#include <string_view>

namespace veltrace {

// The whole content of a regular file; fails with the file-open error naming path.
std::string readWholeFile(const std::string& path);

// Writes text to path, replacing the file; fails with the file-create error naming path.
void writeWholeFile(const std::string& path, std::string_view text);

}  // namespace veltrace
