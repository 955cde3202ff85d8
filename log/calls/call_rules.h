#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace veltrace {

// Rules that a user's change to the call rules broke; the text says which rule and why.
class InvalidCallRules : public Error {
public:
    using Error::Error;
};

// How the messages of a log are grouped into calls. The expressions are Perl-compatible and
// matched against each line the message's panes show, on its own.
struct CallRules {
    // Its first group captures the call reference's octets in hex ("01 81").
    std::string keyExpression = R"(^\s*CallRef\s*\|\s*([0-9A-Fa-f]{2}(?:\s+[0-9A-Fa-f]{2})*))";
    // Values of the layer 3 message field (trimmed, any case) that mark each event.
    std::vector<std::string> startNames = {"SETUP"};
    std::vector<std::string> alertNames = {"ALERTING"};
    std::vector<std::string> answerNames = {"CONNECT"};
    std::vector<std::string> clearNames = {"DISCONNECT", "RELEASE", "RELEASE COMPLETE"};
    std::vector<std::string> endNames = {"RELEASE COMPLETE"};
    // In the start message, the digits are the first group of the first line matching the
    // number expression after the line holding callingText (calledText), before the next line
    // holding elementText.
    std::string numberExpression = R"(Digits\s*\|\s*(\S+))";
    std::string callingText = "Calling party number";
    std::string calledText = "Called party number";
    std::string elementText = " IE ";
    // Its first group captures the cause's number, its second the cause's text.
    std::string causeExpression = R"(cause (\d+) \(=([^)]*)\))";

    bool operator==(const CallRules&) const = default;
};

// Fails with InvalidCallRules when an expression does not compile or lacks the groups it needs.
void checkCallRules(const CallRules& rules);

// The rules as a JSON object, and back: a rule the text leaves out keeps its default. Reading
// fails with InvalidCallRules for text that is no such object or whose rules are invalid, so
// that rules are taken whole or not at all.
std::string callRulesToJson(const CallRules& rules);
CallRules callRulesFromJson(std::string_view json);

}  // namespace veltrace
