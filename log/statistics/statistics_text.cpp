#include "log/statistics/statistics_text.h"

#include <charconv>
#include <string_view>

namespace veltrace {

namespace {

class StatisticsLines {
public:
    explicit StatisticsLines(bool csv) : csv_(csv) {
        if (csv_) {
            text_ += "field,value,count\r\n";
        }
    }

    void line(std::string_view field, std::string_view value, std::uint64_t count) {
        add(field);
        text_ += csv_ ? ',' : '\t';
        add(value);
        text_ += csv_ ? ',' : '\t';
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
        text_.append(digits, end);
        text_ += csv_ ? "\r\n" : "\n";
    }

    std::string take() { return std::move(text_); }

private:
    // A CSV field is quoted when it holds a comma, a quote or a line end, its quotes doubled.
    void add(std::string_view value) {
        if (!csv_ || value.find_first_of(",\"\r\n") == std::string_view::npos) {
            text_ += value;
            return;
        }
        text_ += '"';
        for (const char c : value) {
            if (c == '"') {
                text_ += '"';
            }
            text_ += c;
        }
        text_ += '"';
    }

    bool csv_;
    std::string text_;
};

}  // namespace

std::string statisticsText(const StatisticsCounter& counter, bool csv) {
    StatisticsLines lines(csv);
    for (const RowFieldLayout& layout : kRowFields) {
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
