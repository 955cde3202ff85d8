/*
 * Writes a counter's value counts per field, then the message total, as TAB-separated lines or as
 * CSV, through StatisticsLines, which puts the CSV heading first.
 */
#include "log/statistics/statistics_text.h"

#include <charconv>
#include <string_view>

#include "common/csv_line.h"

namespace veltrace {

namespace {

class StatisticsLines {
public:
    explicit StatisticsLines(bool csv) : csv_(csv) {
        if (csv_) {
            text_ += csvLine_.latin1("field").latin1("value").latin1("count").end();
        }
    }

    void line(std::string_view field, std::string_view value, std::uint64_t count) {
        if (csv_) {
            text_ += csvLine_.latin1(field).latin1(value).number(count).end();
            return;
        }
        text_.append(field).append("\t").append(value).append("\t");
        char digits[24];
        // 24 bytes hold any uint64 in decimal (at most 20 digits); to_chars writes no terminator,
        // so its end pointer gives the length.
        text_.append(digits, std::to_chars(digits, digits + sizeof digits, count).ptr);
        text_ += '\n';
    }

    // Moves the text out, so it is called once, last.
    std::string take() { return std::move(text_); }

private:
    bool csv_;
    CsvLine csvLine_;
    std::string text_;
};

}  // namespace

std::string statisticsText(const StatisticsCounter& counter, bool csv) {
    StatisticsLines lines(csv);
    for (const RowFieldLayout& layout : kRowFields) {
        // Time is skipped because counts() is not for Time.
        if (layout.field == RowField::Time) {
            continue;
        }
        for (const FieldValueCount& count : counter.counts(layout.field)) {
            lines.line(layout.name, count.value, count.count);
        }
    }
    lines.line("messages", "", counter.messages());
    return lines.take();
}

}  // namespace veltrace
