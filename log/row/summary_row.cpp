/*
 * Parses a summary line by consuming it from the front. Each field runs up to the next double
 * space. Between fields, an indent of exactly three spaces is stripped, and the two numbers after
 * TEI are skipped. buildSummaryRow places each field at its fixed column in a space-filled row of
 * kRowWidth columns. A later field overwrites what an earlier one spilled, and text is clipped at
 * the row's end. summaryTimeField performs only the first step.
 */
#include "log/row/summary_row.h"

#include <algorithm>

#include "common/text_ops.h"

namespace veltrace {

namespace {

// The remainder of a summary line from which the fields are taken, front first.
class Remainder {
public:
    explicit Remainder(std::string_view text) : text_(text) {}

    // Position of the first double space, 1-based; 0 when there is none. Fields are short, so a
    // plain loop beats a general substring search here.
    std::size_t doubleSpace() const {
        // Returns the 1-based position so that 0 can mean none. For example, "ab  c" gives 3.
        for (std::size_t i = 0; i + 1 < text_.size(); ++i) {
            if (text_[i] == ' ' && text_[i + 1] == ' ') {
                return i + 1;
            }
        }
        return 0;
    }

    // Clamps the count, so cutting more than remains leaves the remainder empty.
    void cut(std::size_t count) { text_.remove_prefix(std::min(count, text_.size())); }

    // Exactly three leading spaces go, even when more follow.
    void strip() {
        if (text_.starts_with("   ")) {
            cut(3);
        }
    }

    bool startsWithDigit() const { return !text_.empty() && text_[0] >= '0' && text_[0] <= '9'; }

    void trim() { text_ = textTrim(text_); }

    std::string_view copy(std::int64_t index, std::size_t count) const {
        return textCopy(text_, index, static_cast<std::int64_t>(count));
    }

private:
    std::string_view text_;
};

void place(SummaryRow& row, std::string_view text, std::size_t column) {
    // room is zero for a column past the row, so nothing is copied. For example, a 30-character
    // Message5 at column 109 keeps 22 characters.
    const std::size_t room = column < kRowWidth ? kRowWidth - column : 0;
    std::copy_n(text.begin(), std::min(text.size(), room), row.begin() + column);
}

std::string_view timeFieldOf(const Remainder& line, std::size_t doubleSpace) {
    // Index 2 leaves out the line's first character.
    return line.copy(2, doubleSpace);
}

}  // namespace

std::string_view summaryTimeField(std::string_view summaryLine) {
    const Remainder line(summaryLine);
    const std::size_t p = line.doubleSpace();
    return p >= 1 ? timeFieldOf(line, p) : std::string_view();
}

void takeSummaryFields(std::string_view summaryLine, SummaryFields& fields) {
    fields.text.fill({});
    auto take = [&fields](RowField field, std::string_view text) {
        fields.text[static_cast<std::size_t>(field)] = text;
    };
    Remainder rest(summaryLine);

    if (const auto p = rest.doubleSpace(); p >= 1) {  // Time, without the line's first character
        take(RowField::Time, timeFieldOf(rest, p));
        // p+1 removes the field and both spaces. For example, "ab  c" with p=3 leaves "c".
        rest.cut(p + 1);
    }
    rest.strip();
    // From needs at least one character before the double space, whereas Time is taken even when p
    // is 1.
    if (const auto p = rest.doubleSpace(); p >= 2) {
        take(RowField::From, rest.copy(1, p));
        rest.cut(p + 1);
    }
    rest.strip();
    // TEI is taken only when it starts with a digit. Otherwise the text is left for the fields
    // that follow.
    if (const auto p = rest.doubleSpace(); p >= 2 && rest.startsWithDigit()) {
        take(RowField::Tei, rest.copy(1, p));
        rest.cut(p + 1);
    }
    rest.strip();
    for (int skipped = 0; skipped < 2; ++skipped) {  // two numbers that the list does not show
        if (rest.startsWithDigit()) {
            // When no double space follows, doubleSpace returns 0, so only the first character is
            // cut.
            rest.cut(rest.doubleSpace() + 1);
        }
    }
    // Protocol2 is preceded by a full trim, not by the three-space strip.
    rest.trim();
    if (const auto p = rest.doubleSpace(); p >= 2) {
        take(RowField::Protocol2, rest.copy(1, p));
        rest.cut(p + 1);
    }
    // Message2 to Message5 alternate with the protocols in enum order. Each one is taken whenever
    // a double space remains.
    for (auto field = static_cast<std::size_t>(RowField::Message2); field < kRowFieldCount;
         ++field) {
        rest.strip();
        if (const auto p = rest.doubleSpace(); p >= 1) {
            take(static_cast<RowField>(field), rest.copy(1, p));
            rest.cut(p + 1);
        }
    }
}

void buildSummaryRow(std::string_view summaryLine, SummaryRow& row) {
    SummaryFields fields;
    takeSummaryFields(summaryLine, fields);
    // The row is blank-filled first, so columns that no field reaches stay as spaces.
    row.fill(' ');
    for (const RowFieldLayout& layout : kRowFields) {
        place(row, fields[layout.field], layout.column);
    }
}

std::string summaryRowText(std::string_view summaryLine) {
    SummaryRow row;
    buildSummaryRow(summaryLine, row);
    return std::string(row.begin(), row.end());
}

}  // namespace veltrace
