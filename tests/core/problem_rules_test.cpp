/*
 * Checks the problem rules and their JSON file. Each default rule passes checkProblemRule and
 * comes back equal after writing and reading. Latin-1 bytes in a rule are stored as UTF-8 and
 * restored, and each malformed file is refused with an InvalidProblemRules whose message starts
 * with its line and reason. A ProblemTable refuses invalid rules when built.
 */
#include "log/problems/problem_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "log/problems/problem_rules_json.h"
#include "log/problems/problem_table.h"

namespace veltrace {
namespace {

TEST(ProblemRules, TheDefaultsAreValidAndGoThroughTheirFileUnchanged) {
    const std::vector<ProblemRule> defaults = defaultProblemRules();
    for (const ProblemRule& rule : defaults) {
        EXPECT_NO_THROW(checkProblemRule(rule)) << rule.name;
    }
    // Equality after the round trip shows that every field of each default rule survives the file.
    EXPECT_EQ(problemRulesFromJson(problemRulesToJson(defaults)), defaults);

    // The file is UTF-8; a rule holds the log's Latin-1 text.
    const std::vector<ProblemRule> warm{
        {"21\xB0"
         "C",
         Severity::Note, false,
         "\"21\xB0"
         "C\""}};
    const std::string json = problemRulesToJson(warm);
    // Writing turns the byte B0 of the rule into the two UTF-8 bytes C2 B0; finding them shows the
    // byte was converted, not copied.
    EXPECT_NE(json.find("21\xC2\xB0"
                        "C"),
              std::string::npos)
        << json;
    // Reading turns the UTF-8 back into the rule's single bytes, so the round trip is exact.
    EXPECT_EQ(problemRulesFromJson(json), warm);
    // A severity in capitals is accepted, and a rule without an "enabled" key comes back enabled.
    EXPECT_EQ(problemRulesFromJson(R"({"rules": [{"name": "a", "severity": "NOTE",
                                   "condition": "m2:RR"}]})"),
              (std::vector<ProblemRule>{{"a", Severity::Note, true, "m2:RR"}}));
}

TEST(ProblemRules, AnInvalidRuleIsRefusedWithItsReasonAndLine) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"{\"rules\": [\n  {\"name\": \"ok\", \"severity\": \"error\", \"condition\": "
         "\"m2:REJ\"},\n"
         "  {\"name\": \"typo\", \"severity\": \"error\", \"condition\": \"form:TE\"}\n]}",
         "line 3: the condition of the rule \"typo\" is invalid: Invalid query: unknown field "
         "'form' at offset 0; fields are "},
        {"{\"rules\": [\n\n  {\"name\": \"x\", \"severity\": \"fatal\", \"condition\": \"a\"}]}",
         "line 3: the rule \"x\" has an unknown severity 'fatal'; severities are error, warning, "
         "note"},
        {"{\"rules\": [{\"severity\": \"note\", \"condition\": \"a\"}]}",
         "line 1: a rule has no name"},
        {"{\"rules\": [{\"name\": \"\", \"severity\": \"note\", \"condition\": \"a\"}]}",
         "line 1: a rule has no name"},
        {"{\"rules\": [{\"name\": \"x\", \"condition\": \"a\"}]}",
         "line 1: the rule \"x\" has no severity"},
        {"{\"rules\": [{\"name\": \"x\", \"severity\": \"note\"}]}",
         "line 1: the rule \"x\" has no condition"},
        {"{\"rules\": [{\"name\": \"x\", \"severity\": \"note\", \"condition\": \"a\", "
         "\"enabled\": \"yes\"}]}",
         "line 1: the rule \"x\" its \"enabled\" is neither true nor false"},
        {"{\"rules\": [{\"name\": \"x\", \"severity\": 3, \"condition\": \"a\"}]}",
         "line 1: the rule \"x\" its \"severity\" is no text"},
        {"{\"rules\": [{\"name\": \"x\", \"severity\": \"note\", \"condition\": "
         "\"\xE2\x82\xAC\"}]}",
         "line 1: the rule \"x\" its \"condition\" holds \"\xE2\x82\xAC\" cannot be searched for"},
        {"{\"rules\": {}}", "line 1: the problem rules are no JSON object with a list \"rules\""},
        {"[]", "line 1: the problem rules are no JSON object with a list \"rules\""},
        {"{\"rules\": [\n{\"name\": \"x\",,}]}", "line 2: the problem rules are no JSON: "},
    };
    // A parse that returns counts as a failure; an exception of another type leaves the test and
    // fails it.
    for (const auto& [json, reason] : cases) {
        try {
            problemRulesFromJson(json);
            ADD_FAILURE() << "taken: " << json;
        } catch (const InvalidProblemRules& fault) {
            EXPECT_TRUE(std::string_view(fault.what()).starts_with(reason))
                << fault.what() << "\n  expected: " << reason;
        }
    }
    // A table is never made of an invalid rule.
    EXPECT_THROW(ProblemTable({{"bad", Severity::Error, true, "(a"}}), InvalidProblemRules);
    // A name of only a blank is refused too, as the empty name is when read from JSON.
    EXPECT_THROW(ProblemTable({{" ", Severity::Error, true, "a"}}), InvalidProblemRules);
}

}  // namespace
}  // namespace veltrace
