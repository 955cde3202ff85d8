#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "log/calls/call_table.h"

namespace veltrace {

// The columns of a call's row, as veltrace-cli calls heads them.
inline constexpr std::array<std::string_view, 19> kCallColumns = {
    "call",     "first",  "last",       "messages",   "start",     "answer",  "end",
    "answer_s", "talk_s", "duration_s", "setup_from", "tei",       "callref", "calling",
    "called",   "state",  "cause",      "cause_text", "cleared_by"};

// The texts of call number k's row (from 0) under kCallColumns: messages numbered from 1,
// times as their Time fields stand, spans in seconds with three decimals, empty where unknown.
std::array<std::string, kCallColumns.size()> callFields(const CallTable& table, std::size_t k);

}  // namespace veltrace
