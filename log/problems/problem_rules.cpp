#include "log/problems/problem_rules.h"

#include <array>

#include "common/text_ops.h"
#include "log/search/query.h"

namespace veltrace {

namespace {

constexpr std::array<std::string_view, 3> kSeverityNames{"error", "warning", "note"};

}  // namespace

std::string_view severityName(Severity severity) {
    return kSeverityNames[static_cast<std::size_t>(severity)];
}

std::optional<Severity> severityNamed(std::string_view name) {
    for (std::size_t k = 0; k < kSeverityNames.size(); ++k) {
        if (upperCase(kSeverityNames[k]) == upperCase(name)) {
            return static_cast<Severity>(k);
        }
    }
    return std::nullopt;
}

std::vector<ProblemRule> defaultProblemRules() {
    // The conditions follow what the decode shows: a frame check sequence line ends in
    // "(=correct)" when it is; the link layer's frame types stand in the row's layer 2 message
    // field; the tester closes the summary line with its own status ("ok", "N(S) err",
    // "link reset"), which no field of the row takes; a cause line reads "cause 17 (=user
    // busy)".
    return {
        {"FCS not correct", Severity::Error, true,
         R"(/^\s*FCS\s*\|/ -/^\s*FCS\s*\|.*\(=correct\)/)"},
        {"N(S) error", Severity::Error, true, R"("N(S) err")"},
        {"N(R) error", Severity::Error, true, R"("N(R) err")"},
        {"Link reset", Severity::Error, true, R"("link reset")"},
        {"Frame reject (FRMR)", Severity::Error, true, "m2:FRMR"},
        {"Calls rejected", Severity::Error, true, "call.state:rejected"},
        {"Reject (REJ)", Severity::Warning, true, "m2:REJ"},
        {"Disconnected mode (DM)", Severity::Warning, true, "m2:DM"},
        {"Q.931 STATUS", Severity::Warning, true, "m3:STATUS"},
        {"Clearing cause other than normal", Severity::Warning, true,
         R"(m3:DISCONNECT,RELEASE,"RELEASE COMPLETE" /\bcause (?!(?:16|31)\b)\d+ \(=/)"},
        {"Calls cancelled", Severity::Warning, true, "call.state:cancelled"},
        {"Calls unanswered after 4 s", Severity::Warning, true, "call.unanswered_after:4"},
        {"Receiver not ready (RNR)", Severity::Note, true, "m2:RNR"},
        {"SETUP without called party number", Severity::Note, true,
         R"(m3:SETUP -"Called party number")"},
    };
}

void checkProblemRule(const ProblemRule& rule) {
    if (textTrim(rule.name).empty()) {
        throw InvalidProblemRules("a rule has no name");
    }
    try {
        parseQuery(rule.condition);
    } catch (const InvalidQuery& fault) {
        throw InvalidProblemRules("the condition of the rule \"" + rule.name +
                                  "\" is invalid: " + fault.what());
    }
}

}  // namespace veltrace
