#pragma once

#include <string>

namespace veltrace::cli {

// A pattern or query as the user typed it, as the bytes a log holds: text that is valid UTF-8
// (as a terminal sends it) is converted to the log's Latin-1, as the viewer converts what is
// typed into it; anything else is taken as the Latin-1 bytes it is, and so is every argument
// with rawBytes. Fails when a character lies beyond Latin-1.
std::string patternBytes(const std::string& argument, bool rawBytes);

}  // namespace veltrace::cli
