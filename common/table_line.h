#pragma once

#include <string>
#include <string_view>

#include "common/csv_line.h"
#include "common/latin1_utf8.h"

namespace veltrace {

// Appends a line of fields (the log's Latin-1 texts) to text in UTF-8: separated by TABs, each
// TAB or line end in a field becoming a space, and ended by LF; with csv, a CSV line.
void appendTableLine(std::string& text, const auto& fields, bool csv) {
    if (csv) {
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
        for (const char c : utf8) {
            text += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
        }
    }
    text += '\n';
}

}  // namespace veltrace
