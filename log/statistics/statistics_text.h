#pragma once

#include <string>

#include "log/statistics/log_statistics.h"

namespace veltrace {

// The counts as text, one line per value of each field: the field's query name, the value and
// its count, TAB-separated, fields in row order and values as counts() gives them; then the line
// "messages", an empty value and the number of messages. With csv, the same as CSV with a heading
// line "field,value,count" and CR LF line ends.
std::string statisticsText(const StatisticsCounter& counter, bool csv);

}  // namespace veltrace
