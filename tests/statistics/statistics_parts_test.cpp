#include <gtest/gtest.h>

#include <string>

#include "log/search/query.h"
#include "statistics/protocol_hierarchy.h"
#include "statistics/query_term.h"

namespace veltrace {
namespace {

TEST(QueryTerm, QuotesWhatTheQueryWouldSplitOrRead) {
    struct Case {
        RowField field;
        const char* value;
        const char* term;
    };
    const Case cases[] = {
        {RowField::Message3, "SETUP", "m3:SETUP"},
        {RowField::From, "TE", "from:TE"},
        {RowField::Protocol3, "Q.931", "p3:Q.931"},
        {RowField::Message3, "RELEASE COMPLETE", "m3:\"RELEASE COMPLETE\""},
        {RowField::Message2, "INFO\t0", "m2:\"INFO\t0\""},
        {RowField::Message5, "AOC(D)", "m5:\"AOC(D)\""},
        {RowField::Message5, "say \"hi\" \\o/", "m5:\"say \\\"hi\\\" \\\\o/\""},
        {RowField::Tei, "", "tei:\"\""},
        {RowField::Message5, "A,B", "m5:\"A,B\""},
        {RowField::Message5, "A&&B", "m5:\"A&&B\""},
        {RowField::Message5, "x||y", "m5:\"x||y\""},
        {RowField::Message5, ">5", "m5:\">5\""},
        {RowField::Message5, "<5", "m5:\"<5\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fieldTerm(c.field, c.value), c.term) << c.value;
        // The query reads the value back whole, as one term.
        const Query query = parseQuery(c.term);
        ASSERT_EQ(query.nodes.size(), 1u) << c.term;
    }
}

// Whatever a phrase holds, the query reads it back as one plain text term, never as an
// operator, a field, a range or an expression.
TEST(QueryTerm, PhraseReadsBackAsItsText) {
    const char* const texts[] = {
        "value 5, flag 1",
        "say \"hi\" \\o/",
        "OR",
        "-x",
        "a:b",
        "from:TE",
        "#12",
        "/re/",
        "(",
        "x\\",
    };
    for (const char* text : texts) {
        const Query query = parseQuery(phraseTerm(text));
        ASSERT_EQ(query.nodes.size(), 1u) << text;
        EXPECT_EQ(query.rootNode().kind, QueryNode::Kind::Text) << text;
        EXPECT_FALSE(query.rootNode().regularExpression) << text;
        EXPECT_EQ(query.rootNode().text, text);
    }
}

// A summary line as the tester writes it, its words two blanks apart: time, from, TEI, two
// numbers, then the layers' protocol and message pairs.
std::string summary(const std::string& p2, const std::string& m2, const std::string& p3 = "",
                    const std::string& m3 = "") {
    std::string line = " 12:00:00.000  TE  64  0  1  " + p2 + "  " + m2;
    if (!p3.empty()) {
        line += "  " + p3 + "  " + m3;
    }
    return line + "  x";
}

TEST(ProtocolHierarchy, CountsEachLayersMessagesUnderTheirProtocol) {
    ProtocolHierarchy hierarchy;
    hierarchy.add(summary("LAPD", "I", "Q.931", "SETUP"));
    hierarchy.add(summary("LAPD", "I", "Q.931", "SETUP"));
    hierarchy.add(summary("LAPD", "UI", "TEI", "ID REQUEST"));
    hierarchy.add(summary("LAPD", "RR"));
    hierarchy.add(summary("L1", "INFO 4"));
    hierarchy.add("");

    const auto& layer2 = hierarchy.layer(2);
    ASSERT_EQ(layer2.size(), 2u);
    EXPECT_EQ(layer2.at("LAPD").count, 4u);
    EXPECT_EQ(layer2.at("LAPD").messages,
              (ProtocolHierarchy::Messages{{"I", 2}, {"RR", 1}, {"UI", 1}}));
    EXPECT_EQ(layer2.at("L1").messages, (ProtocolHierarchy::Messages{{"INFO 4", 1}}));

    const auto& layer3 = hierarchy.layer(3);
    ASSERT_EQ(layer3.size(), 2u);
    EXPECT_EQ(layer3.at("Q.931").messages, (ProtocolHierarchy::Messages{{"SETUP", 2}}));
    EXPECT_EQ(layer3.at("TEI").messages, (ProtocolHierarchy::Messages{{"ID REQUEST", 1}}));
    // Messages without layer 4 count for none of its protocols.
    EXPECT_TRUE(hierarchy.layer(4).empty());
}

}  // namespace
}  // namespace veltrace
