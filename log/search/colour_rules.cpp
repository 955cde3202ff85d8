#include "log/search/colour_rules.h"

#include <utility>

namespace veltrace {

namespace {

constexpr std::uint32_t kColoured = 0x01000000;
constexpr std::uint32_t kNone = 0x02000000;

}  // namespace

std::vector<ColourRule> defaultColourRules() {
    // Field terms compare whole fields, so RELEASE leaves RELEASE COMPLETE to its own term and
    // DM does not catch a word that merely holds it.
    return {
        {"m2:FRMR OR m2:REJ OR m2:RNR OR m2:DM", 0xd00000, true},
        {"m3:DISCONNECT OR m3:RELEASE OR m3:\"RELEASE COMPLETE\"", 0xe07000, true},
        {"m3:SETUP", 0x008000, true},
    };
}

std::optional<std::string> colourRuleFault(std::string_view query) {
    try {
        QueryEvaluator(parseQuery(query), false);
        return std::nullopt;
    } catch (const Error& fault) {
        return fault.what();
    }
}

void RowColouring::setRules(std::vector<ColourRule> rules) {
    rules_ = std::move(rules);
    evaluators_.clear();
    for (const ColourRule& rule : rules_) {
        if (!rule.on) {
            continue;
        }
        try {
            const Query query = parseQuery(rule.query);
            evaluators_.push_back({std::make_unique<QueryEvaluator>(query, false),
                                   rule.colour & 0xffffff, query.hasTextTerm()});
        } catch (const Error&) {
            // A rule that does not parse (or whose expression does not compile) stays idle.
        }
    }
    reset();
}

void RowColouring::reset() {
    known_.clear();
}

void RowColouring::logExtended(std::size_t firstChanged) {
    if (firstChanged < known_.size()) {
        known_.resize(firstChanged);
    }
}

std::optional<std::uint32_t> RowColouring::knownColourOf(std::size_t message) const {
    if (message >= known_.size() || (known_[message] & kColoured) == 0) {
        return std::nullopt;
    }
    return known_[message] & 0xffffff;
}

std::optional<std::uint32_t> RowColouring::colourOf(const LogIndex& log, std::size_t message) {
    if (evaluators_.empty() || message >= log.messageCount()) {
        return std::nullopt;
    }
    if (message >= known_.size()) {
        known_.resize(message + 1, 0);
    }
    if (known_[message] == 0) {
        known_[message] = workOut(log, message);
    }
    return knownColourOf(message);
}

std::uint32_t RowColouring::workOut(const LogIndex& log, std::size_t message) {
    std::string summary;
    bool summaryRead = false;
    bool bytesRead = false;
    for (Evaluator& rule : evaluators_) {
        bool holds = false;
        if (rule.text) {
            if (!bytesRead) {
                readMessageBytes(log, MessageNumber(message), bytes_);
                bytesRead = true;
            }
            holds = rule.query->holdsForMessage(log, MessageNumber(message),
                                                std::string_view(bytes_.data(), bytes_.size()));
        } else {
            if (!summaryRead) {
                summary = log.summaryLine(MessageNumber(message));
                summaryRead = true;
            }
            holds = rule.query->holdsForRow(log, MessageNumber(message), summary);
        }
        if (holds) {
            return kColoured | rule.colour;
        }
    }
    return kNone;
}

}  // namespace veltrace
