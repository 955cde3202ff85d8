#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrace {

// Every CSV the program writes is made of these lines: RFC 4180 in UTF-8. Fields are separated
// by commas; a field that holds a comma, a double quote, CR or LF is put in double quotes with
// each quote doubled; a line ends in CR LF.
class CsvLine {
public:
    // Adds a field of the log's text: each byte a Latin-1 character, written as UTF-8.
    CsvLine& latin1(std::string_view bytes);
    CsvLine& number(std::uint64_t value);
    // Ends the line and gives it whole; the next field starts a new line.
    std::string_view end();

private:
    // A line ended before is left for a new one.
    void startLine();
    void startField();

    std::string line_;
    std::string utf8_;
    bool empty_ = true;
    bool ended_ = false;
};

}  // namespace veltrace
