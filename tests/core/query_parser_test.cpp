#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "log/search/query.h"

namespace veltrace {
namespace {

// A time bound as "day/start+length" in milliseconds, the day counted from 1.
std::string describeBound(const std::optional<TimeBound>& bound) {
    if (!bound) {
        return "";
    }
    return (bound->day ? std::to_string(*bound->day + 1) + "/" : "") +
           std::to_string(bound->start) + "+" + std::to_string(bound->length);
}

// The tree as text: (and ...), (or ...), (not ...), "word", /expression/, fields=value,
// time[low..high] (* on every day), #first..last, ?predicate.
std::string describe(const Query& query, std::size_t i) {
    const QueryNode& node = query.node(i);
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
            return node.regularExpression ? "/" + node.text + "/" : "\"" + node.text + "\"";
        case QueryNode::Kind::Field: {
            std::string names;
            for (const RowFieldLayout& layout : kRowFields) {
                if ((node.fields & fieldBit(layout.field)) != 0) {
                    names += (names.empty() ? "" : "|") + std::string(layout.name);
                }
            }
            return names + "=" + node.text + (node.prefix ? "*" : "");
        }
        case QueryNode::Kind::TimeRange:
            return "time[" + describeBound(node.time.low) + ".." + describeBound(node.time.high) +
                   (node.time.everyDay ? "]*" : "]");
        case QueryNode::Kind::MessageRange:
            return "#" + std::to_string(node.first) + ".." + std::to_string(node.last);
        case QueryNode::Kind::Predicate:
            return "?" + std::to_string(node.predicate);
    }
    return "";
}

std::string describe(std::string_view text) {
    const Query query = parseQuery(text, {"marked"});
    return describe(query, query.root);
}

TEST(QueryParser, OperatorsGroupByPrecedence) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a b", R"((and "a" "b"))"},
        {"a AND b OR c", R"((or (and "a" "b") "c"))"},
        {"a OR b c", R"((or "a" (and "b" "c")))"},
        {"NOT a b", R"((and (not "a") "b"))"},
        {"a OR NOT b OR c", R"((or "a" (not "b") "c"))"},
        {"-a", R"((not "a"))"},
        {"--a", R"((not (not "a")))"},
        {"- a", R"((and "-" "a"))"},
        {"(a -)", R"((and "a" "-"))"},
        {"-(a OR b)c", R"((and (not (or "a" "b")) "c"))"},
        {"((a))", R"("a")"},
        {"and or not", R"((and "and" "or" "not"))"},
        {"a-b x- ", R"((and "a-b" "x-"))"},
        {"from:TE (msg:SETUP OR msg:CONNECT) -/^ *Digits/",
         R"((and from=te (or m2|m3|m4|m5=setup m2|m3|m4|m5=connect) (not /^ *Digits/)))"},
    };
    for (const auto& [text, tree] : cases) {
        EXPECT_EQ(describe(text), tree) << text;
    }
}

TEST(QueryParser, TermsTakeTheirKindFromTheirFirstCharacters) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("value 5, flag 1")", R"("value 5, flag 1")"},
        {R"("say \"hi\" \\ \n")", R"("say "hi" \ \n")"},
        {R"(/a\/b\\/)", R"(/a/b\\/)"},
        {R"(/(x|y) z/)", R"(/(x|y) z/)"},
        {"12:03:44", R"("12:03:44")"},
        {"CallRef:", R"("CallRef:")"},
        {"aB:c", R"("aB:c")"},
        {"a\"b\"", R"("a"b"")"},
        {"#5", "#5..5"},
        {"#2..40", "#2..40"},
        {"#99999999999999999999999", "#18446744073709551615..18446744073709551615"},
        {"#x #5.. #..3 #", R"((and "#x" "#5.." "#..3" "#"))"},
        {"marked -marked", "(and ?0 (not ?0))"},
        {"tei:64", "tei=64"},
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

TEST(QueryParser, FaultsAreNamedWithTheirOffset) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "empty query at offset 0"},
        {"   ", "empty query at offset 0"},
        {"(msg:SETUP OR x", "')' expected at offset 15"},
        {"(a b", "')' expected at offset 4"},
        {"a)", "')' without '(' at offset 1"},
        {"(a)) b", "')' without '(' at offset 3"},
        {"a OR", "term expected at offset 4"},
        {"AND a", "term expected at offset 0"},
        {"a OR OR b", "term expected at offset 5"},
        {"()", "term expected at offset 1"},
        {"NOT", "term expected at offset 3"},
        {"-)", "')' without '(' at offset 1"},  // a lone "-" is a word
        {"(a NOT )", "term expected at offset 7"},
        {"foo:bar", "unknown field 'foo' at offset 0"},
        {"x time:25:00", "'25:00' is no time at offset 7"},
        {"time:abc", "'abc' is no time at offset 5"},
        {"time:12:00..1:5", "'1:5' is no time at offset 12"},
        {"time:2/00:01..1/23:00", "the range ends before it starts at offset 14"},
        {"a p6:x", "unknown field 'p6' at offset 2"},
        {"x -tei2:5", "unknown field 'tei2' at offset 3"},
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
            EXPECT_EQ(error.what(), "Invalid query: " + std::string(fault)) << text;
        }
    }
}

}  // namespace
}  // namespace veltrace
