#pragma once

#include <string>
#include <string_view>

namespace veltrace {

// The longest run of plain characters that every match of a Perl-compatible expression holds
// as it stands, read from the expression's text; empty when the text offers none that is
// certain. Runs are taken only at the outermost level of an expression without alternation
// there, never under a quantifier, and an expression that changes its options, quotes with \Q,
// uses verbs such as (*ACCEPT) or escapes it does not know well yields none. Runs hold no line
// end and no NUL.
std::string requiredLiteral(std::string_view expression);

}  // namespace veltrace
