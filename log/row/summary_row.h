#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "log/row/row_fields.h"

namespace veltrace {

// A message's row in the message list: exactly 131 fixed columns.
inline constexpr std::size_t kRowWidth = 131;
using SummaryRow = std::array<char, kRowWidth>;
static_assert(kRowFields.back().end() == kRowWidth);

// The heading above the message list, column for column over the fields of the rows.
inline constexpr std::string_view kColumnHeading =
    " Time              From     TEI 2.Protocol 2.Message  3.Protocol 3.Message  4.Protocol "
    "4.Message  5.Protocol 5.Message";

// Whether a line (not the first of the file) marks a message: at least 6 characters, of
// which the 2nd to the 5th are "BITM". head holds the line's first characters (at least 5 of
// them when the line has that many).
inline bool isMarkerLine(std::string_view head, std::uint64_t lineLength) {
    return lineLength >= 6 && head.size() >= 5 && head.substr(1, 4) == "BITM";
}
inline bool isMarkerLine(std::string_view line) {
    return isMarkerLine(line, line.size());
}

// Builds the row of a message from its summary line, field by field from the line's front.
void buildSummaryRow(std::string_view summaryLine, SummaryRow& row);
std::string summaryRowText(std::string_view summaryLine);

}  // namespace veltrace
