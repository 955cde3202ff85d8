#pragma once

#include <string>
#include <string_view>

#include "log/row/row_fields.h"

namespace veltrace {

// The query term that keeps the messages whose field equals value: NAME:VALUE, the value
// written as a "phrase" when it holds a blank, a parenthesis, a quote, a backslash, a comma,
// an & or a |, begins with < or >, or is empty, so that the query reads it whole.
std::string fieldTerm(RowField field, std::string_view value);

// The text as a query "phrase", its quotes and backslashes escaped: a term that holds for the
// messages containing it, whatever characters it holds.
std::string phraseTerm(std::string_view text);

}  // namespace veltrace
