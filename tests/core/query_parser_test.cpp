/*
 * Tests parseQuery by rendering its node tree back into compact text and comparing that text with
 * the expected string, for operator precedence, term kinds, fault messages with their offsets, and
 * the nesting limit. describe walks the nodes recursively from the root, with helpers that print
 * field bitsets, numeric bounds and time bounds. Faults are caught as InvalidQuery and compared by
 * their message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "log/search/query.h"

namespace veltrace {
namespace {

// Joins, in kRowFields order, the names of the fields whose bits are set; msg: sets four bits and
// so prints "m2|m3|m4|m5".
std::string fieldNames(const QueryNode& node) {
    std::string names;
    for (const RowFieldLayout& layout : kRowFields) {
        if ((node.fields & fieldBit(layout.field)) != 0) {
            names += (names.empty() ? "" : "|") + std::string(layout.name);
        }
    }
    return names;
}

// An open numeric end is stored as UINT64_MAX, so "#5.." prints "#5..max".
std::string bound(std::uint64_t value) {
    return value == UINT64_MAX ? "max" : std::to_string(value);
}

// A time bound as "day/start+length" in milliseconds, the day counted from 1.
std::string describeBound(const std::optional<TimeBound>& bound) {
    // An absent bound prints as nothing, giving "time[..43500000+60000]" for "time:..12:05".
    if (!bound) {
        return "";
    }
    // The stored day counts from 0, so "time:2/12:03" prints "2/". 12:03 is 12*3600000 + 3*60000 =
    // 43380000 ms, and a minute-precise time spans 60000 ms.
    return (bound->day ? std::to_string(*bound->day + 1) + "/" : "") +
           std::to_string(bound->start) + "+" + std::to_string(bound->length);
}

// The tree as text: (and ...), (or ...), (not ...), "word", /expression/, fields=value,
// fields[first..last], time[low..high] (* on every day), #first..last, ?predicate; "max" for an
// open end.
std::string describe(const Query& query, std::size_t i) {
    const QueryNode& node = query.node(i);
    // Prints every operand in order, so a flattened chain such as "a OR NOT b OR c" shows as a
    // single or with three operands.
    auto operands = [&](const char* op) {
        std::string text = std::string("(") + op;
        for (const std::size_t operand : node.operands) {
            text += " " + describe(query, operand);
        }
        return text + ")";
    };
    switch (node.kind) {
        case QueryNode::Kind::And:
            return operands("and");
        case QueryNode::Kind::Or:
            return operands("or");
        case QueryNode::Kind::Not:
            return operands("not");
        case QueryNode::Kind::Text:
            // Quotes inside the text are not escaped again, so a"b" prints as "a"b"".
            return node.regularExpression ? "/" + node.text + "/" : "\"" + node.text + "\"";
        case QueryNode::Kind::Field:
            return fieldNames(node) + "=" + node.text + (node.prefix ? "*" : "");
        case QueryNode::Kind::TimeRange:
            return "time[" + describeBound(node.time.low) + ".." + describeBound(node.time.high) +
                   (node.time.everyDay ? "]*" : "]");
        case QueryNode::Kind::NumberRange:
            return fieldNames(node) + "[" + bound(node.first) + ".." + bound(node.last) + "]";
        case QueryNode::Kind::MessageRange:
            return "#" + bound(node.first) + ".." + bound(node.last);
        case QueryNode::Kind::Predicate:
            return "?" + std::to_string(node.predicate);
        case QueryNode::Kind::Call: {
            // The name is picked by how far node.values lies past FieldValues::Call, so the four
            // names must follow that order; call.unanswered_after prints as call.wait with its
            // value in milliseconds, so 4 becomes 4000.
            const char* names[] = {"call", "call.state", "call.cause", "call.wait"};
            const auto which =
                static_cast<std::size_t>(node.values) - static_cast<std::size_t>(FieldValues::Call);
            // Call bounds use std::to_string rather than bound, which is why an open end prints as
            // 18446744073709551615.
            return names[which] + std::to_string(node.first) + ".." + std::to_string(node.last);
        }
    }
    return "";
}

std::string describe(std::string_view text) {
    // "marked" is the only predicate name given, so both "marked" and "Marked" print as ?0.
    const Query query = parseQuery(text, {"marked"});
    return describe(query, query.root);
}

// NOT binds tightest, then AND (also written by simply putting terms side by side), then OR.
// Operator words match in any case. A single &, | or a trailing ! or - stays part of a word, and
// parentheses around a lone term add no node.
TEST(QueryParser, OperatorsGroupByPrecedence) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a b", R"((and "a" "b"))"},
        {"a AND b OR c", R"((or (and "a" "b") "c"))"},
        {"a OR b c", R"((or "a" (and "b" "c")))"},
        {"NOT a b", R"((and (not "a") "b"))"},
        {"a OR NOT b OR c", R"((or "a" (not "b") "c"))"},
        {"-a", R"((not "a"))"},
        {"--a", R"((not (not "a")))"},
        {"- a", R"((not "a"))"},
        {"!a !(b)", R"((and (not "a") (not "b")))"},
        {"-(a OR b)c", R"((and (not (or "a" "b")) "c"))"},
        {"((a))", R"("a")"},
        {"a and b or c", R"((or (and "a" "b") "c"))"},
        {"a AnD nOt b Or c", R"((or (and "a" (not "b")) "c"))"},
        {"a && b || !c", R"((or (and "a" "b") (not "c")))"},
        {"a&&b||c", R"((or (and "a" "b") "c"))"},
        {"!m2:RR", "(not m2=rr)"},
        {R"("and" "OR" "not")", R"((and "and" "OR" "not"))"},
        {"a&b a|b a!", R"((and "a&b" "a|b" "a!"))"},
        {"a-b x- ", R"((and "a-b" "x-"))"},
        {"from:TE (msg:SETUP OR msg:CONNECT) -/^ *Digits/",
         R"((and from=te (or m2|m3|m4|m5=setup m2|m3|m4|m5=connect) (not /^ *Digits/)))"},
    };
    for (const auto& [text, tree] : cases) {
        EXPECT_EQ(describe(text), tree) << text;
    }
}

// The first characters decide the kind: a quote starts text with backslash escapes, a slash starts
// an expression, and name: makes a field term only for a known field name, so "12:03:44" and
// "Q.931:x" stay plain text. Field values are lowercased, Latin-1 included. A number too large to
// hold becomes max, "<0" gives the empty range 1..0 rather than a fault, and commas join values
// with OR.
TEST(QueryParser, TermsTakeTheirKindFromTheirFirstCharacters) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("value 5, flag 1")", R"("value 5, flag 1")"},
        {R"("say \"hi\" \\ \n")", R"("say "hi" \ \n")"},
        {R"(/a\/b\\/)", R"(/a/b\\/)"},
        {R"(/(x|y) z/)", R"(/(x|y) z/)"},
        {"12:03:44", R"("12:03:44")"},
        {"0F:A3 FC:FF", R"((and "0F:A3" "FC:FF"))"},
        {"aB:c", R"("aB:c")"},
        {"From:TE FROM:te", "(and from=te from=te)"},
        {"Msg:SETUP", "m2|m3|m4|m5=setup"},
        {"a\"b\"", R"("a"b"")"},
        {"#5", "#5..5"},
        {"#2..40", "#2..40"},
        {"#99999999999999999999999", "#max..max"},
        {"#x #5.. #..3 # #1a", R"((and "#x" #5..max #0..3 "#" "#1a"))"},
        {"marked -Marked", "(and ?0 (not ?0))"},
        {"tei:64", "tei[64..64]"},
        {"tei:64..127", "tei[64..127]"},
        {"tei:>64 tei:>=64", "(and tei[65..max] tei[64..max])"},
        {"tei:<64 tei:<=63", "(and tei[0..63] tei[0..63])"},
        {"tei:..63 tei:64..", "(and tei[0..63] tei[64..max])"},
        {"tei:<0", "tei[1..0]"},
        {"tei:GRP tei:6*", "(and tei=grp tei=6*)"},
        {"m3:SETUP,CONNECT", "(or m3=setup m3=connect)"},
        {"m3:\"RELEASE COMPLETE\",SETUP*", "(or m3=release complete m3=setup*)"},
        {"tei:0,64..127", "(or tei[0..0] tei[64..127])"},
        {"time:12:03,12:05",
         "(or time[43380000+60000..43380000+60000]* time[43500000+60000..43500000+60000]*)"},
        {"call:3 -call:5..12 call:2..",
         "(and call3..3 (not call5..12) call2..18446744073709551615)"},
        {"call.state:rejected Call.State:\"IN CALL\",setup",
         "(and call.state5..5 (or call.state3..3 call.state1..1))"},
        {"call.cause:17 call.cause:1..15", "(and call.cause17..17 call.cause1..15)"},
        {"call.unanswered_after:4", "call.wait4000..4000"},
        {"Q.931:x a.b:c x_y:1", R"((and "Q.931:x" "a.b:c" "x_y:1"))"},
        {"m3:\"RELEASE COMPLETE\"", "m3=release complete"},
        {"msg:REL*", "m2|m3|m4|m5=rel*"},
        {"proto:Q.931", "p2|p3|p4|p5=q.931"},
        {"from:\xC4X", "from=\xE4x"},
        {"p2:a..b", "p2=a..b"},
        {"time:12:03", "time[43380000+60000..43380000+60000]*"},
        {"time:2/12:03", "time[2/43380000+60000..2/43380000+60000]"},
        {"time:12:03..12:05", "time[43380000+60000..43500000+60000]"},
        {"time:..12:05", "time[..43500000+60000]"},
        {"time:12:03..", "time[43380000+60000..]"},
    };
    for (const auto& [text, tree] : cases) {
        EXPECT_EQ(describe(text), tree) << text;
    }
}

// Each fault reads "Invalid query: " plus a reason and the byte offset where parsing failed; a
// missing term after an operator at the end of the input is placed at the input's length, as 4 for
// "a OR".
TEST(QueryParser, FaultsAreNamedWithTheirOffset) {
    const std::string kFields =
        "fields are from, tei, p2, m2, p3, m3, p4, m4, p5, m5, proto, msg, time, call, "
        "call.state, call.cause, call.unanswered_after";
    const std::pair<std::string_view, std::string> cases[] = {
        {"", "empty query at offset 0"},
        {"   ", "empty query at offset 0"},
        {"(msg:SETUP OR x", "')' expected at offset 15"},
        {"(a b", "')' expected at offset 4"},
        {"a)", "')' without '(' at offset 1"},
        {"(a)) b", "')' without '(' at offset 3"},
        {"a OR", "term expected after 'OR' at offset 4"},
        {"a or", "term expected after 'or' at offset 4"},
        {"AND a", "term expected before 'AND' at offset 0"},
        {"|| a", "term expected before '||' at offset 0"},
        {"a OR OR b", "term expected after 'OR' at offset 5"},
        {"a &&", "term expected after '&&' at offset 4"},
        {"()", "term expected at offset 1"},
        {"NOT", "term expected after 'NOT' at offset 3"},
        {"-", "term expected after '-' at offset 1"},
        {"-)", "term expected after '-' at offset 1"},
        {"(a -)", "term expected after '-' at offset 4"},
        {"!", "term expected after '!' at offset 1"},
        {"(a NOT )", "term expected after 'NOT' at offset 7"},
        {"form:TE", "unknown field 'form' at offset 0; " + kFields},
        {"a p6:x", "unknown field 'p6' at offset 2; " + kFields},
        {"x -tei2:5", "unknown field 'tei2' at offset 3; " + kFields},
        {"CallRef:", "unknown field 'CallRef' at offset 0; " + kFields},
        {"#20..10", "range ends before it starts at offset 1"},
        {"#..", "number expected at offset 1"},
        {"#5.3", "number expected at offset 1"},
        {"tei:127..64", "range ends before it starts at offset 4"},
        {"tei:64..x", "number expected at offset 8"},
        {"tei:>x", "number expected at offset 5"},
        {"m3:>SETUP", "'m3' holds text, which does not compare as a number at offset 3"},
        {"m3:SETUP,", "value expected after ',' at offset 9"},
        {"m3:,x", "value expected after 'm3:' at offset 3"},
        {"a call:x", "number expected at offset 7"},
        {"x time:25:00", "'25:00' is no time at offset 7"},
        {"time:abc", "'abc' is no time at offset 5"},
        {"time:12:00..1:5", "'1:5' is no time at offset 12"},
        {"time:2/00:01..1/23:00", "the range ends before it starts at offset 14"},
        {"call.stat:rejected", "unknown field 'call.stat' at offset 0; " + kFields},
        {"call.state:busy",
         "unknown call state 'busy' at offset 11; states are unknown, setup, ringing, in call, "
         "completed, rejected, cancelled"},
        {"call.cause:x", "number expected at offset 11"},
        {"call.unanswered_after:4..", "number expected at offset 22"},
        {"\"abc", "'\"' expected at offset 4"},
        {"from:\"ab", "'\"' expected at offset 8"},
        {"\"a\\\"", "'\"' expected at offset 4"},
        {"x /ab", "'/' expected at offset 5"},
        {"from: x", "value expected after 'from:' at offset 5"},
        {"(tei:)", "value expected after 'tei:' at offset 5"},
        {"/a(/", "invalid regular expression (missing closing parenthesis) at offset 3"},
    };
    for (const auto& [text, fault] : cases) {
        try {
            parseQuery(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const InvalidQuery& error) {
            // An unknown field lists every field name, and an unknown call state lists every state
            // name.
            EXPECT_EQ(error.what(), "Invalid query: " + fault) << text;
        }
    }
}

// kQueryDepthLimit levels parse, one more is refused, and even 100000 opening characters fail at
// the limit's offset rather than at the end of the input.
TEST(QueryParser, NestingIsBoundedAndSaysWhereItWentTooDeep) {
    // Builds depth openers, then "a", then as many closers; an empty close string adds no closers,
    // for prefix operators.
    const auto nested = [](std::size_t depth, std::string_view open, std::string_view close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) {
            text += open;
        }
        text += "a";
        for (std::size_t i = 0; i < depth && !close.empty(); ++i) {
            text += close;
        }
        return text;
    };
    // Exactly the limit of parentheses still parses, and the parentheses leave only the term
    // itself.
    EXPECT_EQ(describe(nested(kQueryDepthLimit, "(", ")")), R"("a")");
    EXPECT_EQ(describe(nested(2, "NOT ", "")), R"((not (not "a")))");
    const std::string tooDeep[] = {
        nested(kQueryDepthLimit + 1, "(", ")"),
        nested(kQueryDepthLimit + 1, "-", ""),
        std::string(100'000, '('),
        std::string(100'000, '-'),
        nested(50'000, "!(", ")"),
    };
    for (const std::string& text : tooDeep) {
        try {
            parseQuery(text);
            ADD_FAILURE() << "accepted " << text.size() << " characters";
        } catch (const InvalidQuery& error) {
            // Each character opens a level, so the first too many stands at the limit's offset.
            EXPECT_EQ(error.what(), "Invalid query: query nested too deeply at offset " +
                                        std::to_string(kQueryDepthLimit));
        }
    }
}

}  // namespace
}  // namespace veltrace
