#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text operations that the log rules are stated in. Positions are 1-based, as in the rules.
namespace veltrace {

// 1-based position of the first occurrence of sub in s; 0 when absent or when either is empty.
std::size_t textPos(std::string_view sub, std::string_view s);

// Up to count characters of s from position index on; index below 1 counts as 1.
std::string_view textCopy(std::string_view s, std::int64_t index, std::int64_t count);

// s without up to count characters from position index on; an index outside s or a count
// below 1 leaves s unchanged.
std::string textDelete(std::string_view s, std::int64_t index, std::int64_t count);

// s without its leading and trailing characters whose codes are 32 or below.
std::string_view textTrim(std::string_view s);

// a to z become A to Z; every other character stays.
std::string upperCase(std::string_view s);

// The text after the last "/" of a path, or the whole path when it has none.
std::string_view fileNamePart(std::string_view path);

}  // namespace veltrace
