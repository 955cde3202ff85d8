/*
 * Checks CsvLine's field writing: fields are joined by commas and each line ends in CR LF; a field
 * is quoted only if it holds a comma, quote, CR or LF, quotes inside are doubled, and Latin-1
 * bytes become UTF-8.
 */
#include "common/csv_line.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrace {
namespace {

TEST(CsvLine, FieldsAreQuotedAsRfc4180SaysAndWrittenAsUtf8) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"SETUP", "SETUP"},
        {"RELEASE COMPLETE", "RELEASE COMPLETE"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"T\xc9", "T\xc3\x89"},
        {"\xe4,\xff", "\"\xc3\xa4,\xc3\xbf\""},
    };
    CsvLine line;
    for (const auto& [field, written] : cases) {
        EXPECT_EQ(line.latin1("x").latin1(field).number(7).end(),
                  "x," + std::string(written) + ",7\r\n")
            << field;
    }
    // end() also empties the line, so the same CsvLine is reused for every case.
    EXPECT_EQ(line.end(), "\r\n");
    EXPECT_EQ(line.latin1("").latin1("").end(), ",\r\n");
}

}  // namespace
}  // namespace veltrace
