#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "log/row/summary_row.h"

// The time keys that link script output lines and messages.
namespace veltrace {

// A message's key: its row's first 17 columns, trimmed.
std::string_view rowTimeKey(std::string_view row);
inline std::string_view rowTimeKey(const SummaryRow& row) {
    return rowTimeKey(std::string_view(row.data(), row.size()));
}

// A result line's key: without a leading "|", up to and including its first space (nothing
// when it has none), trimmed.
std::string_view resultLineTimeKey(std::string_view line);

// The key with which choosing the line looks for a message, or nothing when the line looks
// for none: shorter than 16 characters, or a first ":" at position 4 or later in its key.
std::optional<std::string_view> resultLineLinkKey(std::string_view line);

// Whether a non-empty key stands within the line's first 20 characters.
bool lineCarriesKey(std::string_view line, std::string_view key);

// The first of lines that carries key, if any.
std::optional<std::size_t> firstLineCarryingKey(std::span<const std::string_view> lines,
                                                std::string_view key);

}  // namespace veltrace
