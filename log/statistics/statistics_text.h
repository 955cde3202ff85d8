#pragma once

#include <string>

#include "log/statistics/log_statistics.h"

namespace veltrace {

// The counts as text, one line per value of each field: the field's query name, the value and
// its count, TAB-separated, fields in row order and values as counts() gives them; then the line
// "messages", an empty value and the number of messages; the values' bytes as they stand in the
// log. With csv, the same as CsvLine writes it (UTF-8) under a heading line "field,value,count".
std::string statisticsText(const StatisticsCounter& counter, bool csv);

}  // namespace veltrace
