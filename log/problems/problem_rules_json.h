#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "log/problems/problem_rules.h"

namespace veltrace {

// The rules as a JSON object, in their order:
// {"rules": [{"name": ..., "severity": "error", "enabled": true, "condition": ...}, ...]}
std::string problemRulesToJson(const std::vector<ProblemRule>& rules);

// The rules of such a text ("enabled" may be left out: the rule is enabled). Fails with
// InvalidProblemRules, naming the line of the rule at fault (or of the JSON's fault) and why,
// for text that is no such object or any rule that is invalid: rules are taken whole or not at
// all.
std::vector<ProblemRule> problemRulesFromJson(std::string_view json);

}  // namespace veltrace
