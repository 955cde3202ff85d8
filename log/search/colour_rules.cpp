/*
 * Gives each message of a log the colour of the first switched-on colour rule whose query holds
 * for it, and keeps the result as one byte per message. setRules compiles the rules into
 * evaluators and gives each distinct colour a code in a palette. colourOf works out one message on
 * demand, and sweep works through the rest in order from swept_, either over summary lines alone
 * or over blocks of message bytes when some rule needs the text. Both paths end in firstHolding
 * and keep, while reset, logExtended and marksChanged drop results that may no longer hold.
 */
#include "log/search/colour_rules.h"

#include <algorithm>
#include <utility>

namespace veltrace {

namespace {

// The colours a byte per message tells apart; a message coloured by a rule of a further colour
// keeps its colour aside.
constexpr std::size_t kPaletteSize = 253;
// How many messages a sweep works out between two questions whether it goes on.
constexpr std::size_t kMessagesPerLook = 64;

// The summary line of message within bytes read from offset on: empty when it has none.
std::string_view summaryIn(const LogIndex& log, std::size_t message, std::string_view bytes,
                           std::uint64_t offset) {
    const MessageRecord record = log.record(MessageNumber(message));
    if (record.summaryLength == 0) {
        return {};
    }
    // The record's summaryOffset is a file offset, so subtracting the offset the bytes were read
    // from turns it into an index within bytes; the summary line has to lie inside those bytes.
    return bytes.substr(static_cast<std::size_t>(record.summaryOffset - offset),
                        record.summaryLength);
}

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
        // Parses and compiles the query the way setRules does, then throws the evaluator away; any
        // Error raised along the way becomes the returned message.
        QueryEvaluator(parseQuery(query, {kMarkedTerm}), false);
        return std::nullopt;
    } catch (const Error& fault) {
        return fault.what();
    }
}

// Rebuilds everything derived from the rules. Only switched-on rules that parse get an evaluator,
// kept in rule order, so the first hit in firstHolding is always the earliest such rule.
void RowColouring::setRules(std::vector<ColourRule> rules) {
    rules_ = std::move(rules);
    evaluators_.clear();
    palette_.clear();
    textRules_ = false;
    markRules_ = false;
    for (const ColourRule& rule : rules_) {
        if (!rule.on) {
            continue;
        }
        try {
            const Query query = parseQuery(rule.query, {kMarkedTerm});
            // Only the low 24 bits count, so 0xff00ff00 and 0x00ff00 share one palette entry.
            const std::uint32_t colour = rule.colour & 0xffffff;
            auto inPalette = std::find(palette_.begin(), palette_.end(), colour);
            // Palette codes run from kFirstColour (2) to 254, one per distinct colour. The 253rd
            // distinct colour gets code 254, and any later one gets kRare (255), with its colour
            // then kept per message in rare_.
            if (inPalette == palette_.end() && palette_.size() < kPaletteSize) {
                inPalette = palette_.insert(palette_.end(), colour);
            }
            const std::uint8_t code =
                inPalette == palette_.end()
                    ? kRare
                    : static_cast<std::uint8_t>(kFirstColour + (inPalette - palette_.begin()));
            // Each evaluator gets its own copy of marked_ as its only predicate, which is why
            // setMarked has to rebuild the evaluators.
            evaluators_.push_back(
                {std::make_unique<QueryEvaluator>(query, false,
                                                  std::vector<QueryEvaluator::Predicate>{marked_}),
                 colour, code, query.hasTextTerm()});
            textRules_ = textRules_ || query.hasTextTerm();
            // A rule asks for marks when its parsed query holds any Predicate node; only then does
            // marksChanged need to forget colours.
            markRules_ = markRules_ || std::ranges::any_of(query.nodes, [](const QueryNode& node) {
                             return node.kind == QueryNode::Kind::Predicate;
                         });
        } catch (const Error&) {
            // A rule that does not parse (or whose expression does not compile) stays idle.
        }
    }
    // Codes already in known_ and rare_ refer to the old palette and evaluators, so every colour
    // worked out is dropped.
    reset();
}

void RowColouring::setMarked(QueryEvaluator::Predicate marked) {
    marked_ = std::move(marked);
    // setRules takes its argument by value, so moving rules_ into it empties rules_ before
    // setRules moves the same rules back; the effect is fresh evaluators that hold the new
    // predicate.
    setRules(std::move(rules_));
}

bool RowColouring::marksChanged() {
    if (markRules_) {
        reset();
    }
    return markRules_;
}

void RowColouring::reset() {
    known_.clear();
    rare_.clear();
    // With swept_ back at 0, the next sweep starts from the first message.
    swept_ = 0;
}

void RowColouring::logExtended(MessageNumber firstChangedMessage) {
    const std::size_t firstChanged = firstChangedMessage.value;
    // Codes from firstChanged on are cut off so those messages read as unknown again. Their rare_
    // entries go too, so knownColourOf never finds a stale one, and swept_ drops back so the next
    // sweep covers them.
    if (firstChanged < known_.size()) {
        known_.resize(firstChanged);
    }
    std::erase_if(rare_, [firstChanged](const auto& entry) { return entry.first >= firstChanged; });
    swept_ = std::min(swept_, firstChanged);
}

std::optional<std::uint32_t> RowColouring::knownColourOf(MessageNumber number) const {
    const std::size_t message = number.value;
    // Code 0 (not worked out) and code 1 (no rule holds) both give nothing, as does a message
    // beyond known_.
    if (message >= known_.size() || known_[message] < kFirstColour) {
        return std::nullopt;
    }
    if (known_[message] == kRare) {
        // at throws when a kRare message has no rare_ entry; firstHolding stores that entry before
        // it returns kRare.
        return rare_.at(message);
    }
    return palette_[known_[message] - kFirstColour];
}

std::optional<std::uint32_t> RowColouring::knownColourRank(MessageNumber number) const {
    const std::size_t message = number.value;
    if (message >= known_.size() || known_[message] < kFirstColour) {
        return std::nullopt;
    }
    // A kRare message gets rank 253 (255 minus 2) whatever its colour, one above the last palette
    // rank of 252.
    return known_[message] - kFirstColour;
}

std::optional<std::uint32_t> RowColouring::colourOf(const LogIndex& log, MessageNumber number) {
    const std::size_t message = number.value;
    // With no evaluators no rule can colour anything, and a message beyond the log's count has
    // nothing to read.
    if (evaluators_.empty() || message >= log.messageCount()) {
        return std::nullopt;
    }
    if (message >= known_.size() || known_[message] == kUnknown) {
        // With a text rule, the message's bytes are read once and shared by every rule. The
        // summary line is cut from those same bytes by taking them to start at the message's
        // marker offset.
        if (textRules_) {
            readMessageBytes(log, number, bytes_);
            const std::string_view bytes(bytes_.data(), bytes_.size());
            keep(log, message,
                 firstHolding(log, message,
                              summaryIn(log, message, bytes, log.markerOffset(number).value),
                              bytes));
        } else {
            // Without text rules only the summary line is needed, and an empty byte view is
            // passed.
            keep(log, message, firstHolding(log, message, log.summaryLine(number), {}));
        }
    }
    return knownColourOf(number);
}

void RowColouring::makeRoom(const LogIndex& log) {
    // Exactly a byte per message, not the doubling of a growing vector.
    known_.reserve(log.messageCount());
}

void RowColouring::keep(const LogIndex& log, std::size_t message, std::uint8_t code) {
    if (message >= known_.size()) {
        makeRoom(log);
        // Messages between the old end and this one are filled with kUnknown, so colourOf can work
        // out any message out of order and leave the gaps for a later sweep.
        known_.resize(message + 1, kUnknown);
    }
    known_[message] = code;
}

std::uint8_t RowColouring::firstHolding(const LogIndex& log, std::size_t message,
                                        std::string_view summary, std::string_view bytes) {
    // Evaluators are tried in rule order and the first that holds wins, so a later rule only
    // colours messages that no earlier rule takes.
    for (Evaluator& rule : evaluators_) {
        bool holds = false;
        try {
            // Text rules get the bytes from the message's marker on; field rules get the summary
            // line alone.
            holds = rule.text ? rule.query->holdsForMessage(log, MessageNumber(message), bytes)
                              : rule.query->holdsForRow(log, MessageNumber(message), summary);
        } catch (const MatchLimitExceeded&) {
            // An expression that needs more work on this message than allowed does not hold.
        }
        if (holds) {
            if (rule.code == kRare) {
                // The colour itself is stored beside the code only for rules beyond the palette.
                rare_[message] = rule.colour;
            }
            return rule.code;
        }
    }
    // kNone records that the message was worked out and took no colour, so it is not evaluated
    // again.
    return kNone;
}

bool RowColouring::sweep(const LogIndex& log, const std::function<bool()>& goOn) {
    if (evaluators_.empty()) {
        // With no evaluators there is nothing to work out, so the sweep counts as complete.
        return true;
    }
    makeRoom(log);
    return textRules_ ? sweepBlocks(log, goOn) : sweepRows(log, goOn);
}

bool RowColouring::sweepRows(const LogIndex& log, const std::function<bool()>& goOn) {
    log.forEachSummaryLine(MessageNumber(swept_),
                           [&](MessageNumber number, std::string_view summary) {
                               const std::size_t message = number.value;
                               // Messages that colourOf already worked out keep their code and are
                               // not evaluated again.
                               if (message >= known_.size() || known_[message] == kUnknown) {
                                   keep(log, message, firstHolding(log, message, summary, {}));
                               }
                               swept_ = message + 1;
                               // goOn is asked only after every 64th message, for example when
                               // swept_ reaches 64 or 128; between those points the callback
                               // returns true.
                               return swept_ % kMessagesPerLook != 0 || goOn();
                           });
    // Whether the walk stopped early or not, completion is judged by swept_ reaching the log's
    // message count.
    return swept_ >= log.messageCount();
}

bool RowColouring::sweepBlocks(const LogIndex& log, const std::function<bool()>& goOn) {
    const std::size_t count = log.messageCount();
    if (swept_ < count) {
        // checkUnchanged runs once per call, and only when there is something left to read.
        log.checkUnchanged();
    }
    while (swept_ < count) {
        // A block of whole messages, with the summary lines that lie below its last marker.
        const std::size_t first = swept_;
        const std::uint64_t offset = log.markerOffset(MessageNumber(first)).value;
        // wholeMessagesEnd keeps each block within kSearchBlockBytes but always gives it at least
        // one whole message.
        const MessageNumber endMessage =
            wholeMessagesEnd(log, MessageNumber(first), MessageNumber(count), kSearchBlockBytes);
        const std::size_t end = endMessage.value;
        // The block runs from the marker of first to messagesBytesEnd, so a file offset minus
        // offset gives a position inside it.
        bytes_.resize(static_cast<std::size_t>(
            messagesBytesEnd(log, MessageNumber(first), endMessage).value - offset));
        log.readRange(ByteOffset(offset), bytes_.data(), bytes_.size());
        const std::string_view block(bytes_.data(), bytes_.size());
        for (std::size_t message = first; message < end; ++message) {
            if (message >= known_.size() || known_[message] == kUnknown) {
                const auto at = static_cast<std::size_t>(
                    log.markerOffset(MessageNumber(message)).value - offset);
                // Each message's bytes start at its own marker and run to the end of the block.
                keep(log, message,
                     firstHolding(log, message, summaryIn(log, message, block, offset),
                                  block.substr(at)));
            }
            swept_ = message + 1;
            // The swept_ < count test skips the check after the final message, so a sweep that
            // reaches the end returns true without asking goOn; a stop returns false with swept_
            // just past the last finished message.
            if (swept_ % kMessagesPerLook == 0 && swept_ < count && !goOn()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace veltrace
