/*
 * Builds CSV lines field by field in one reused buffer. end returns a view into line_, and that
 * view stays valid until the next field starts a new line.
 */
#include "common/csv_line.h"

#include <charconv>

#include "common/latin1_utf8.h"

namespace veltrace {

namespace {

// A field holding a comma, quote, CR or LF is quoted with each quote doubled: a"b becomes "a""b".
void appendCsvField(std::string& line, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        line.append(field);
        return;
    }
    line += '"';
    for (const char c : field) {
        line += c;
        if (c == '"') {
            line += '"';
        }
    }
    line += '"';
}

}  // namespace

// Clearing is put off until the next field, so the view that end returned stays intact until then.
void CsvLine::startLine() {
    if (ended_) {
        line_.clear();
        empty_ = true;
        ended_ = false;
    }
}

void CsvLine::startField() {
    startLine();
    if (!empty_) {
        line_ += ',';
    }
    empty_ = false;
}

CsvLine& CsvLine::latin1(std::string_view bytes) {
    startField();
    utf8_.clear();
    appendLatin1AsUtf8(utf8_, bytes);
    appendCsvField(line_, utf8_);
    return *this;
}

CsvLine& CsvLine::number(std::uint64_t value) {
    startField();
    // 24 chars hold the 20 digits of the largest uint64_t.
    char digits[24];
    line_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    return *this;
}

std::string_view CsvLine::end() {
    startLine();
    line_ += "\r\n";
    ended_ = true;
    return line_;
}

}  // namespace veltrace
