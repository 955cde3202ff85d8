#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrace {

// The fields of a summary row, in the order the row is built from its summary line: a later
// field is placed over whatever an earlier, over-long one left in its columns.
enum class RowField : std::uint8_t {
    Time,
    From,
    Tei,
    Protocol2,
    Message2,
    Protocol3,
    Message3,
    Protocol4,
    Message4,
    Protocol5,
    Message5,
};
inline constexpr std::size_t kRowFieldCount = 11;

// Where a field stands in the row and what it is called: name is the short name queries use,
// heading the word over its column in the list's heading.
struct RowFieldLayout {
    RowField field;
    std::string_view name;
    std::string_view heading;
    std::size_t column;
    std::size_t width;  // columns up to the next field, or to the row's end

    constexpr std::size_t end() const { return column + width; }
};

inline constexpr std::array<RowFieldLayout, kRowFieldCount> kRowFields{{
    {RowField::Time, "time", "Time", 0, 18},
    {RowField::From, "from", "From", 18, 10},
    {RowField::Tei, "tei", "TEI", 28, 4},
    {RowField::Protocol2, "p2", "2.Protocol", 32, 11},
    {RowField::Message2, "m2", "2.Message", 43, 11},
    {RowField::Protocol3, "p3", "3.Protocol", 54, 11},
    {RowField::Message3, "m3", "3.Message", 65, 11},
    {RowField::Protocol4, "p4", "4.Protocol", 76, 11},
    {RowField::Message4, "m4", "4.Message", 87, 11},
    {RowField::Protocol5, "p5", "5.Protocol", 98, 11},
    {RowField::Message5, "m5", "5.Message", 109, 22},
}};

constexpr const RowFieldLayout& rowField(RowField field) {
    return kRowFields[static_cast<std::size_t>(field)];
}

// The field called name ("from", "p3", ...), if any.
constexpr std::optional<RowField> rowFieldNamed(std::string_view name) {
    for (const RowFieldLayout& layout : kRowFields) {
        if (layout.name == name) {
            return layout.field;
        }
    }
    return std::nullopt;
}

// Each field's text as the row algorithm took it from the summary line, with the blanks it
// carries into the row; empty where the field was not taken. The views point into the summary
// line, and a field keeps its whole text even where a later field overwrites it in the row.
struct SummaryFields {
    std::array<std::string_view, kRowFieldCount> text;

    std::string_view operator[](RowField field) const {
        return text[static_cast<std::size_t>(field)];
    }
};

// The Time field alone, as takeSummaryFields takes it.
std::string_view summaryTimeField(std::string_view summaryLine);

// Takes the fields of a summary row from its summary line, front first.
void takeSummaryFields(std::string_view summaryLine, SummaryFields& fields);

}  // namespace veltrace
