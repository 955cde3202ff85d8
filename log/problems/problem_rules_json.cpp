/*
 * Reads and writes problem rules as JSON. Rule texts are held as the log's Latin-1 bytes: they are
 * written out as UTF-8 and converted back to Latin-1 when read. Reading parses the whole text,
 * checks for an object with a list "rules", then builds each element with ruleFromJson. The first
 * invalid rule stops the read. Its fault is given with the line of that rule's '{', which
 * ruleOffsets finds by walking the raw text.
 */
#include "log/problems/problem_rules_json.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/latin1_utf8.h"
#include "common/search_text.h"

namespace veltrace {

namespace {

// Where the objects of the list of rules begin in the text: each '{' directly in a list that
// is itself directly in the outermost object, in order.
std::vector<std::size_t> ruleOffsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    // A stack of brackets as characters, e.g. "{[" while inside the outer object's list.
    std::string open;  // the brackets open around the place read
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // For {"rules": [{...}, {...}]}, both inner '{' are taken, in the same order as the
            // list's elements.
            if (c == '{' && open == "{[") {
                offsets.push_back(i);
            }
            open += c;
        } else if ((c == '}' || c == ']') && !open.empty()) {
            open.pop_back();
        }
    }
    return offsets;
}

std::size_t lineAt(std::string_view text, std::size_t offset) {
    // Lines count from 1: the line ends before the offset, plus one. For "a\nb" at offset 2, this
    // gives 2; offsets past the text are clamped to its end.
    return 1 +
           static_cast<std::size_t>(std::count(
               text.begin(),
               text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text.size())), '\n'));
}

std::string severityNames() {
    return std::string(severityName(Severity::Error)) + ", " +
           std::string(severityName(Severity::Warning)) + ", " +
           std::string(severityName(Severity::Note));
}

std::string utf8(std::string_view latin1) {
    std::string text;
    appendLatin1AsUtf8(text, latin1);
    return text;
}

// A text member of a rule, as the log's Latin-1 text that a rule matches; none when it is
// missing.
std::optional<std::string> textMember(const nlohmann::json& rule, const char* name) {
    const auto found = rule.find(name);
    if (found == rule.end()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        throw InvalidProblemRules(std::string("its \"") + name + "\" is no text");
    }
    const auto& text = found->get_ref<const std::string&>();
    try {
        // When the conversion gives no text, the member is kept as read; a conversion error is
        // reported naming the member.
        return utf8SearchTextToLatin1(text).value_or(text);
    } catch (const Error& fault) {
        throw InvalidProblemRules(std::string("its \"") + name + "\" holds " + fault.what());
    }
}

ProblemRule ruleFromJson(const nlohmann::json& json) {
    if (!json.is_object()) {
        throw InvalidProblemRules("a rule is no JSON object");
    }
    ProblemRule rule;
    // A missing name and an empty one give the same error, before any message can name the rule.
    rule.name = textMember(json, "name").value_or("");
    if (rule.name.empty()) {
        throw InvalidProblemRules("a rule has no name");
    }
    // Every later fault is prefixed with the rule's name in UTF-8, e.g. "the rule \"X\" has no
    // severity".
    const std::string named = "the rule \"" + utf8(rule.name) + "\" ";
    try {
        const auto severity = textMember(json, "severity");
        if (!severity) {
            throw InvalidProblemRules("has no severity");
        }
        const auto level = severityNamed(*severity);
        if (!level) {
            throw InvalidProblemRules("has an unknown severity '" + *severity +
                                      "'; severities are " + severityNames());
        }
        rule.severity = *level;
        const auto condition = textMember(json, "condition");
        if (!condition) {
            throw InvalidProblemRules("has no condition");
        }
        rule.condition = *condition;
        // "enabled" may be left out; the rule then keeps ProblemRule's default, true.
        if (const auto enabled = json.find("enabled"); enabled != json.end()) {
            if (!enabled->is_boolean()) {
                throw InvalidProblemRules("its \"enabled\" is neither true nor false");
            }
            rule.enabled = enabled->get<bool>();
        }
    } catch (const InvalidProblemRules& fault) {
        throw InvalidProblemRules(named + fault.what());
    }
    // Outside the try: checkProblemRule's own messages already name the rule.
    checkProblemRule(rule);
    return rule;
}

}  // namespace

std::string problemRulesToJson(const std::vector<ProblemRule>& rules) {
    // Ordered JSON keeps the members in the order name, severity, enabled, condition; the output
    // is indented by 2 and ends with a newline.
    auto list = nlohmann::ordered_json::array();
    for (const ProblemRule& rule : rules) {
        list.push_back({{"name", utf8(rule.name)},
                        {"severity", severityName(rule.severity)},
                        {"enabled", rule.enabled},
                        {"condition", utf8(rule.condition)}});
    }
    return nlohmann::ordered_json{{"rules", list}}.dump(2) + "\n";
}

std::vector<ProblemRule> problemRulesFromJson(std::string_view text) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        // If byte is 0, subtracting 1 wraps, and lineAt clamps the offset to the text's end.
        throw InvalidProblemRules("line " + std::to_string(lineAt(text, error.byte - 1)) +
                                  ": the problem rules are no JSON: " + error.what());
    }
    // A text that is no object gets end(), so a single check covers both cases.
    const auto list = json.is_object() ? json.find("rules") : json.end();
    if (list == json.end() || !list->is_array()) {
        throw InvalidProblemRules(
            "line 1: the problem rules are no JSON object with a list \"rules\"");
    }
    const std::vector<std::size_t> offsets = ruleOffsets(text);
    std::vector<ProblemRule> rules;
    for (std::size_t k = 0; k < list->size(); ++k) {
        try {
            rules.push_back(ruleFromJson((*list)[k]));
        } catch (const InvalidProblemRules& fault) {
            const std::size_t line = k < offsets.size() ? lineAt(text, offsets[k]) : 1;
            throw InvalidProblemRules("line " + std::to_string(line) + ": " + fault.what());
        }
    }
    return rules;
}

}  // namespace veltrace
