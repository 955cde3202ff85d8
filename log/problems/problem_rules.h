#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace veltrace {

// Rules that cannot be taken; the text says which rule, why, and where.
class InvalidProblemRules : public Error {
public:
    using Error::Error;
};

// How bad a problem is, the worst first.
enum class Severity : std::uint8_t { Error, Warning, Note };

// "error", "warning", "note".
std::string_view severityName(Severity severity);
// The severity so named, in any case.
std::optional<Severity> severityNamed(std::string_view name);

// What counts as one kind of problem in a log: the messages for which a query holds. The query
// may ask for rows' fields, text and the calls (call.state:rejected, call.cause:17,
// call.unanswered_after:4). Its texts are the log's: Latin-1 bytes.
struct ProblemRule {
    std::string name;
    Severity severity = Severity::Warning;
    bool enabled = true;
    std::string condition;

    bool operator==(const ProblemRule&) const = default;
};

// The rules a log is checked with unless the user changed them: the link layer's faults and
// warnings, the tester's own error marks, the Q.931 messages and causes that tell of a fault,
// and the calls that failed.
std::vector<ProblemRule> defaultProblemRules();

// Fails with InvalidProblemRules when the rule has no name or its condition is no valid query.
void checkProblemRule(const ProblemRule& rule);

}  // namespace veltrace
