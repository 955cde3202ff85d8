/*
 * Writes the lines of a call listing: the column heading, or one call's fields from callFields,
 * each through appendTableLine, in CSV form only for CallListing::Csv.
 */
#include "log/calls/call_text.h"

#include "common/table_line.h"
#include "log/calls/call_fields.h"

namespace veltrace {

void appendCallHeading(std::string& text, CallListing listing) {
    appendTableLine(text, kCallColumns, listing == CallListing::Csv);
}

void appendCallRow(std::string& text, const CallTable& table, std::size_t k, CallListing listing) {
    appendTableLine(text, callFields(table, k), listing == CallListing::Csv);
}

}  // namespace veltrace
