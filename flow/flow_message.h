#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "log/row/summary_row.h"

namespace veltrace {

// What the chart draws of one message, taken from its summary row.
struct FlowMessage {
    std::string time;     // the Time field, trimmed
    std::string from;     // the sender, trimmed From field; empty when the row names none
    std::string tei;      // the TEI field, trimmed
    std::string label;    // the protocol and message columns, joined by single spaces
    bool layer3 = false;  // whether the row names a 3.Protocol
    // The colour (0xRRGGBB) a colour rule gives the message: its arrow or box outline takes it.
    std::optional<std::uint32_t> colour;
};

inline constexpr std::string_view kGroupTei = "127";

// Fills message from row. The label takes the columns from 2.Protocol to the row's end with
// every run of blanks made one space, so a field that runs on into the next field's columns
// stays whole.
void parseFlowMessage(const SummaryRow& row, FlowMessage& message);

}  // namespace veltrace
