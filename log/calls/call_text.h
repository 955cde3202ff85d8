#pragma once

#include <cstddef>
#include <string>

#include "log/calls/call_table.h"

namespace veltrace {

// How a listing of calls is written: TAB-separated fields, lines ended by LF; or RFC 4180 CSV,
// lines ended by CR LF. Either way in UTF-8, the log's Latin-1 texts converted.
enum class CallListing { Tab, Csv };

// Appends the heading line of the columns, or the line of call number k (from 0).
void appendCallHeading(std::string& text, CallListing listing);
void appendCallRow(std::string& text, const CallTable& table, std::size_t k, CallListing listing);

}  // namespace veltrace
