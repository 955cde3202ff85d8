#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The term of a query that holds for the messages the user marked.
inline constexpr std::string_view kMarkedTerm = "marked";

// What is wrong with a rule's query, as the filter bar tells it: nothing when it is a query
// that parses and whose expressions compile. The term `marked` is known.
std::optional<std::string> colourRuleFault(std::string_view query);

// The colour the first switched-on rule that holds gives a message, in the rules' order. Worked
// out for the messages a view shows when it asks, and for every message of the log by sweeps
// that go on from where the last one stopped; kept per message in one byte until the rules
// change, the log is another or its messages read differently. Rules that ask for the message's
// text share one read of it; rules on the row's fields alone read only its summary line. Case
// does not matter. A rule whose expression needs more work on a message than allowed does not
// hold for that message.
class RowColouring {
public:
    // Rules whose query does not parse colour nothing. Forgets every colour worked out.
    void setRules(std::vector<ColourRule> rules);
    const std::vector<ColourRule>& rules() const { return rules_; }
    // What decides the term `marked` of the rules; without it no message is marked. Makes the
    // rules anew.
    void setMarked(QueryEvaluator::Predicate marked);
    // The marks changed: the colours worked out are forgotten when some rule asks for marks.
    // Returns whether they were.
    bool marksChanged();

    // Forgets every colour worked out: the log is another or was read again.
    void reset();
    // The log grew: messages from firstChanged on may read differently.
    void logExtended(MessageNumber firstChanged);

    // The message's colour, worked out now unless known. Fails as reading the log fails.
    std::optional<std::uint32_t> colourOf(const LogIndex& log, MessageNumber message);
    // The message's colour as far as it was worked out before: nothing when it was not.
    std::optional<std::uint32_t> knownColourOf(MessageNumber message) const;
    // The rank of that colour among the rules' colours, in the order of the rules that first
    // give each: 0 for the first rule's colour.
    std::optional<std::uint32_t> knownColourRank(MessageNumber message) const;
    // Whether some switched-on rule could colour a message.
    bool active() const { return !evaluators_.empty(); }

    // Works out the colours of the messages from swept() on, front to back, reading the log in
    // blocks as a filter does, until every message of log has its colour or goOn (asked every
    // few messages) says to stop. Returns whether every message has its colour. Fails as reading
    // the log fails.
    bool sweep(const LogIndex& log, const std::function<bool()>& goOn);
    // The messages before this one have their colours worked out.
    MessageNumber swept() const { return MessageNumber(swept_); }

private:
    struct Evaluator {
        std::unique_ptr<QueryEvaluator> query;
        std::uint32_t colour;
        std::uint8_t code;  // of the rule's colour in known_
        bool text;          // the query asks for the message's text
    };

    // What known_ holds of a message: not worked out yet, no colour, a colour of palette_
    // (kFirstColour on), or one beyond it, kept in rare_.
    static constexpr std::uint8_t kUnknown = 0;
    static constexpr std::uint8_t kNone = 1;
    static constexpr std::uint8_t kFirstColour = 2;
    static constexpr std::uint8_t kRare = 255;

    // The code of the first rule that holds for a message, given its summary line and, when some
    // rule asks for the text, its bytes from its marker line on.
    std::uint8_t firstHolding(const LogIndex& log, std::size_t message, std::string_view summary,
                              std::string_view bytes);
    void keep(const LogIndex& log, std::size_t message, std::uint8_t code);
    bool sweepRows(const LogIndex& log, const std::function<bool()>& goOn);
    bool sweepBlocks(const LogIndex& log, const std::function<bool()>& goOn);
    // Room for a byte per message of log.
    void makeRoom(const LogIndex& log);

    std::vector<ColourRule> rules_;
    std::vector<Evaluator> evaluators_;  // the switched-on rules that parse, in order
    bool textRules_ = false;             // some evaluator asks for the text
    QueryEvaluator::Predicate marked_ = [](MessageNumber) { return false; };
    bool markRules_ = false;  // some evaluator asks for marks
    std::vector<std::uint32_t> palette_;
    std::vector<std::uint8_t> known_;  // by message
    // The colours of the messages coded kRare: only rules of more colours than the palette
    // holds give them.
    std::unordered_map<std::size_t, std::uint32_t> rare_;
    std::size_t swept_ = 0;
    std::vector<char> bytes_;  // the message or block being worked out, when some rule needs text
};

}  // namespace veltrace
