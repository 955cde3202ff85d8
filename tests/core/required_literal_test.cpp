#include "log/search/required_literal.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace veltrace {
namespace {

// The run a line must hold for the expression to match in it; a run too long or wrong would
// drop matching lines from a search, so every doubtful form gives none.
TEST(RequiredLiteralTest, TakesOnlyRunsEveryMatchHolds) {
    const std::pair<std::string, std::string> cases[] = {
        {"DISC[A-Z]+ECT", "DISC"},
        {"CAUSE.*#(16|31)", "CAUSE"},
        {"ok(?!\\s)", "ok"},
        {"(?<=SPLIT\\s)ACROSS", "ACROSS"},
        {"^ 12:03", " 12:03"},
        {"a\\.b\\(c", "a.b(c"},
        {"\\d+ms\\b", "ms"},
        // The character before a quantifier is not required.
        {"DISCX?", "DISC"},
        {"ab*c", "a"},
        {"abc+d", "ab"},
        {"abcd{2}ef", "abc"},
        {"abc\\.*de", "abc"},
        {"xy(?:z)?abcd", "abcd"},
        // Classes and groups end a run without lending it their text.
        {"ab[cd]ef", "ab"},
        {"x[]ab]yzw", "yzw"},
        {"x[[:alpha:]]ab]yzw", "ab]yzw"},
        {"x[^]|]yzw", "yzw"},
        {"a(b|c)de", "de"},
        {"(?<name>ab)cd", "cd"},
        // No literal when a top-level alternative, an option, a quote, a verb or an escape
        // with an argument could change what the characters mean.
        {"DISCONNECT|SETUP", ""},
        {"abc(d)|e", ""},
        {"(?i)abc", ""},
        {"ab(?i:c)de", ""},
        {"(?x)a b c", ""},
        {"abc(?-m)", ""},
        {"(*UTF)abc", ""},
        {"abc(x(*ACCEPT))def", ""},
        {"\\Qa.b\\E", ""},
        {"abc\\x41BC", ""},
        {"abc\\cXYZ", ""},
        {"(a)bcd\\1", ""},
        {"ab{c", ""},
        {"ab\\\ncd", "ab"},
    };
    for (const auto& [expression, literal] : cases) {
        EXPECT_EQ(requiredLiteral(expression), literal) << expression;
    }
}

}  // namespace
}  // namespace veltrace
