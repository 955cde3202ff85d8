#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/search/query.h"
#include "log/search/query_evaluator.h"

namespace veltrace {

// A colour rule: the messages for which its query holds take its colour (0xRRGGBB).
struct ColourRule {
    std::string query;  // Latin-1, as the filter bar takes it
    std::uint32_t colour = 0;
    bool on = true;

    bool operator==(const ColourRule&) const = default;
};

// The rules a first start begins with: layer 2 error and reject frames red, clearing messages
// orange, SETUP green.
std::vector<ColourRule> defaultColourRules();

// What is wrong with a rule's query, as the filter bar tells it: nothing when it is a query
// that parses and whose expressions compile.
std::optional<std::string> colourRuleFault(std::string_view query);

// The colour the first switched-on rule that holds gives a message, in the rules' order. Asked
// only for the messages a view shows, and kept per message until the rules change, the log is
// another or its messages read differently. Rules that ask for the message's text share one
// read of it; rules on the row's fields alone read only its summary line. Case does not matter.
class RowColouring {
public:
    // Rules whose query does not parse colour nothing. Forgets every colour worked out.
    void setRules(std::vector<ColourRule> rules);
    const std::vector<ColourRule>& rules() const { return rules_; }

    // Forgets every colour worked out: the log is another or was read again.
    void reset();
    // The log grew: messages from firstChanged on may read differently.
    void logExtended(std::size_t firstChanged);

    // The message's colour, worked out now unless known. Fails as reading the log fails.
    std::optional<std::uint32_t> colourOf(const LogIndex& log, std::size_t message);
    // The message's colour as far as it was worked out before: nothing when it was not.
    std::optional<std::uint32_t> knownColourOf(std::size_t message) const;
    // Whether some switched-on rule could colour a message.
    bool active() const { return !evaluators_.empty(); }

private:
    struct Evaluator {
        std::unique_ptr<QueryEvaluator> query;
        std::uint32_t colour;
        bool text;  // the query asks for the message's text
    };

    std::uint32_t workOut(const LogIndex& log, std::size_t message);

    std::vector<ColourRule> rules_;
    std::vector<Evaluator> evaluators_;  // the switched-on rules that parse, in order
    // By message: 0 not worked out yet, kNone for no colour, else kColoured and the colour.
    std::vector<std::uint32_t> known_;
    std::vector<char> bytes_;  // the message being worked out, when some rule needs its text
};

}  // namespace veltrace
