/*
 * Maps each name a query may write before a colon to the row fields it compares and to how its
 * values are compared, and joins those names for error messages. Lookup walks one fixed table in
 * order and compares names after upper-casing both sides, so "FROM" finds the entry for "from".
 * The table's order is also the order in which the names are listed.
 */
#include "log/search/query_fields.h"

#include <array>

#include "common/text_ops.h"

namespace veltrace {

namespace {

// A mask with the bits of all four protocol columns, so that the one name proto covers each of
// them; kMessages does the same for the message columns.
constexpr std::uint16_t kProtocols = fieldBit(RowField::Protocol2) | fieldBit(RowField::Protocol3) |
                                     fieldBit(RowField::Protocol4) | fieldBit(RowField::Protocol5);
constexpr std::uint16_t kMessages = fieldBit(RowField::Message2) | fieldBit(RowField::Message3) |
                                    fieldBit(RowField::Message4) | fieldBit(RowField::Message5);

// The call names carry no row field bits (0): their values come from the call a message belongs
// to, not from a column of its row.
constexpr std::array kQueryFields{
    QueryField{"from", fieldBit(RowField::From), FieldValues::Text},
    QueryField{"tei", fieldBit(RowField::Tei), FieldValues::Number},
    QueryField{"p2", fieldBit(RowField::Protocol2), FieldValues::Text},
    QueryField{"m2", fieldBit(RowField::Message2), FieldValues::Text},
    QueryField{"p3", fieldBit(RowField::Protocol3), FieldValues::Text},
    QueryField{"m3", fieldBit(RowField::Message3), FieldValues::Text},
    QueryField{"p4", fieldBit(RowField::Protocol4), FieldValues::Text},
    QueryField{"m4", fieldBit(RowField::Message4), FieldValues::Text},
    QueryField{"p5", fieldBit(RowField::Protocol5), FieldValues::Text},
    QueryField{"m5", fieldBit(RowField::Message5), FieldValues::Text},
    QueryField{"proto", kProtocols, FieldValues::Text},
    QueryField{"msg", kMessages, FieldValues::Text},
    QueryField{"time", fieldBit(RowField::Time), FieldValues::Time},
    QueryField{"call", 0, FieldValues::Call},
    QueryField{"call.state", 0, FieldValues::CallState},
    QueryField{"call.cause", 0, FieldValues::CallCause},
    QueryField{"call.unanswered_after", 0, FieldValues::CallWaiting},
};

}  // namespace

// A linear scan of the table, returning the first entry whose name matches; a dotted name such as
// call.state must match whole, dot included.
std::optional<QueryField> queryFieldNamed(std::string_view name) {
    for (const QueryField& field : kQueryFields) {
        if (upperCase(field.name) == upperCase(name)) {
            return field;
        }
    }
    return std::nullopt;
}

std::string queryFieldNames() {
    std::string names;
    for (const QueryField& field : kQueryFields) {
        // A separator goes before every name except the first, giving "from, tei, p2, m2, ...".
        names += (names.empty() ? "" : ", ") + std::string(field.name);
    }
    return names;
}

}  // namespace veltrace
