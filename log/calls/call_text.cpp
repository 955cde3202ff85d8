#include "log/calls/call_text.h"

#include "common/csv_line.h"
#include "common/latin1_utf8.h"
#include "log/calls/call_fields.h"

namespace veltrace {

namespace {

// A TAB separated field holds no TAB and no line end: each becomes a space.
void appendTabField(std::string& line, std::string_view field) {
    for (const char c : field) {
        line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    }
}

void appendLine(std::string& text, const auto& fields, CallListing listing) {
    if (listing == CallListing::Csv) {
        CsvLine line;
        for (const auto& field : fields) {
            line.latin1(field);
        }
        text += line.end();
        return;
    }
    std::string utf8;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) {
            text += '\t';
        }
        utf8.clear();
        appendLatin1AsUtf8(utf8, fields[k]);
        appendTabField(text, utf8);
    }
    text += '\n';
}

}  // namespace

void appendCallHeading(std::string& text, CallListing listing) {
    appendLine(text, kCallColumns, listing);
}

void appendCallRow(std::string& text, const CallTable& table, std::size_t k, CallListing listing) {
    appendLine(text, callFields(table, k), listing);
}

}  // namespace veltrace
