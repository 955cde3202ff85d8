#include "log/calls/call_text.h"

#include "common/latin1_utf8.h"
#include "log/calls/call_fields.h"
#include "log/export/row_export.h"

namespace veltrace {

namespace {

// A TAB separated field holds no TAB and no line end: each becomes a space.
void appendTabField(std::string& line, std::string_view field) {
    for (const char c : field) {
        line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    }
}

void appendLine(std::string& text, const auto& fields, CallListing listing) {
    const bool csv = listing == CallListing::Csv;
    std::string utf8;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) {
            text += csv ? ',' : '\t';
        }
        utf8.clear();
        appendLatin1AsUtf8(utf8, fields[k]);
        if (csv) {
            appendCsvField(text, utf8);
        } else {
            appendTabField(text, utf8);
        }
    }
    text += csv ? "\r\n" : "\n";
}

}  // namespace

void appendCallHeading(std::string& text, CallListing listing) {
    appendLine(text, kCallColumns, listing);
}

void appendCallRow(std::string& text, const CallTable& table, std::size_t k, CallListing listing) {
    appendLine(text, callFields(table, k), listing);
}

}  // namespace veltrace
