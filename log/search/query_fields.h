#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log/row/row_fields.h"

namespace veltrace {

inline constexpr std::uint16_t fieldBit(RowField field) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(field));
}

// How a field term compares its values.
enum class FieldValues : std::uint8_t {
    Text,    // the field's text, without case, or a prefix of it
    Number,  // as a decimal number: equal, compared with < <= > >=, or within A..B
    Time,    // the Time field's text as a time
    // No field of the row, but of the call the message belongs to:
    Call,         // its number
    CallState,    // its state, by name
    CallCause,    // its clearing cause's number
    CallWaiting,  // whether it waited longer than so many seconds for an alert or answer
};

// The states a call may be in, as call.state names them, in the order of CallState.
inline constexpr std::array<std::string_view, 7> kCallStateNames{
    "unknown", "setup", "ringing", "in call", "completed", "rejected", "cancelled"};

// A name a field term may carry and the fields of the row it compares.
struct QueryField {
    std::string_view name;
    std::uint16_t fields;
    FieldValues values;
};

// The field named name, compared without regard to case.
std::optional<QueryField> queryFieldNamed(std::string_view name);

// Every field's name, in the order the help tells them: "from, tei, p2, ...".
std::string queryFieldNames();

}  // namespace veltrace
