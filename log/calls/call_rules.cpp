/*
 * Checks the call rules, writes them as JSON and reads them back. forEachRule names each field
 * once, so writing and reading use the same names in the same order. Reading starts from the
 * default rules and overwrites only the names the object holds. It then checks the expressions, so
 * a bad file, a bad value type or a bad expression each ends in InvalidCallRules.
 */
#include "log/calls/call_rules.h"

#include <nlohmann/json.hpp>

#include "log/calls/capture_expression.h"

namespace veltrace {

namespace {

// Builds the expression with its role, then requires at least groups capture groups. For example,
// a cause expression with one group fails with "The cause expression needs 2 groups in
// parentheses".
void checkExpression(const std::string& text, std::string_view role, std::uint32_t groups) {
    const CaptureExpression expression(text, role);
    if (expression.groups() < groups) {
        throw InvalidCallRules(
            "The " + std::string(role) + " needs " +
            (groups == 1 ? std::string("a group") : std::to_string(groups) + " groups") +
            " in parentheses");
    }
}

// The rules by their names in the file, each a text or a list of texts.
template <typename Visit>
void forEachRule(CallRules& rules, Visit visit) {
    visit("key", rules.keyExpression);
    visit("start", rules.startNames);
    visit("alert", rules.alertNames);
    visit("answer", rules.answerNames);
    visit("clear", rules.clearNames);
    visit("end", rules.endNames);
    visit("number", rules.numberExpression);
    visit("calling", rules.callingText);
    visit("called", rules.calledText);
    visit("element", rules.elementText);
    visit("cause", rules.causeExpression);
}

}  // namespace

void checkCallRules(const CallRules& rules) {
    checkExpression(rules.keyExpression, "call key expression", 1);
    checkExpression(rules.numberExpression, "number expression", 1);
    checkExpression(rules.causeExpression, "cause expression", 2);
}

std::string callRulesToJson(const CallRules& rules) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // forEachRule takes a mutable CallRules, hence the copy; ordered_json keeps the names in
    // forEachRule's order.
    CallRules copy = rules;
    forEachRule(copy, [&](const char* name, const auto& value) { json[name] = value; });
    return json.dump(2) + "\n";
}

CallRules callRulesFromJson(std::string_view text) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        // The parser's own message is appended, so the user sees where the text stopped being
        // JSON.
        throw InvalidCallRules(std::string("The call rules are no JSON: ") + error.what());
    }
    if (!json.is_object()) {
        throw InvalidCallRules("The call rules are no JSON object");
    }
    CallRules rules;
    forEachRule(rules, [&](const char* name, auto& value) {
        const auto found = json.find(name);
        // A missing name leaves the default in place.
        if (found == json.end()) {
            return;
        }
        try {
            // A value of the wrong JSON type throws here. It is reported by the field's C++ type:
            // a string field is "no text", a vector field "no list of texts".
            found->get_to(value);
        } catch (const nlohmann::json::exception&) {
            throw InvalidCallRules(std::string("The call rule \"") + name + "\" is " +
                                   (std::is_same_v<std::decay_t<decltype(value)>, std::string>
                                        ? "no text"
                                        : "no list of texts"));
        }
    });
    // The expressions are checked only after every field is read, so an error in one rule never
    // yields partly applied rules.
    checkCallRules(rules);
    return rules;
}

}  // namespace veltrace
