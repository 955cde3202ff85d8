#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text typed to be looked for in a log, which holds Latin-1 bytes.
namespace veltrace {

// Why text (UTF-8) cannot be searched for: its character (UTF-8) lies beyond Latin-1.
std::string unsearchableCharacterText(std::string_view text, std::string_view character);

// Text that is valid UTF-8 as the log's Latin-1 bytes; nullopt when it is no valid UTF-8.
// Fails when a character lies beyond Latin-1: it could match no line of a log.
std::optional<std::string> utf8SearchTextToLatin1(std::string_view text);

}  // namespace veltrace
