/*
 * Answers a parsed query for messages of a log, one block of whole messages at a time.
 * searchBlocks reads each block's bytes into the Block, first sweeps the whole block for the
 * rarest required text term (the key), then asks holds for each message that still may match.
 * holds looks at a text term through textHolds, which sweeps that term only over the runs of
 * messages whose answer decide leaves Unknown. Queries without text terms go through searchRows
 * over summary lines alone. Hit counts gathered per term reorder the AND and OR operands after
 * every block, and useLog must set the log before any message is answered.
 */
#include "log/search/query_evaluator.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "common/aligned_read_buffer.h"
#include "common/text_ops.h"
#include "log/row/time_line.h"

namespace veltrace {

namespace {

// How often the search over the summary lines alone reports its progress.
constexpr std::size_t kRowsPerProgress = 4096;

// Folds one byte for caseless comparison; the value it is compared with is used as it stands, so
// it must be folded already.
unsigned char folded(char c) {
    return foldLatin1(static_cast<unsigned char>(c));
}

// How much it costs to decide a node for one message: its number is at hand, its row's fields
// need the summary line taken apart, its text needs the message searched.
int costOf(const Query& query, std::size_t i) {
    const QueryNode& node = query.node(i);
    switch (node.kind) {
        case QueryNode::Kind::MessageRange:
        case QueryNode::Kind::Predicate:
            return 0;
        case QueryNode::Kind::Field:
        case QueryNode::Kind::TimeRange:
        case QueryNode::Kind::NumberRange:
            return 1;
        case QueryNode::Kind::Text:
            return node.regularExpression ? 3 : 2;
        case QueryNode::Kind::Call:
            return 3;
        // An operator costs as much as its dearest operand: And(MessageRange, regex Text) costs 3,
        // And(Predicate, Field) costs 1.
        default: {
            int cost = 0;
            for (const std::size_t operand : node.operands) {
                cost = std::max(cost, costOf(query, operand));
            }
            return cost;
        }
    }
}

// The longest value of the field terms that the query cannot hold without: node i itself, or a
// field term joined to it by AND at any depth. A field's text is a piece of its summary line, so
// a message whose summary line lacks that value, without case, fails the query.
std::string requiredFieldValue(const Query& query, std::size_t i) {
    const QueryNode& node = query.node(i);
    if (node.kind == QueryNode::Kind::Field) {
        return node.text;
    }
    // Only AND passes a required value up: under OR or NOT a value is not needed, so And(Field
    // "ab", Or(Field "longer", x)) yields "ab".
    std::string longest;
    if (node.kind == QueryNode::Kind::And) {
        for (const std::size_t operand : node.operands) {
            std::string value = requiredFieldValue(query, operand);
            if (value.size() > longest.size()) {
                longest = std::move(value);
            }
        }
    }
    return longest;
}

// The plain text terms that the query cannot hold without: node i itself, or text terms joined
// to it by AND at any depth.
void collectRequiredTexts(const Query& query, std::size_t i, std::vector<std::size_t>& into) {
    // Regular expressions are left out, as are terms under OR or NOT; the result holds node
    // numbers, not texts.
    const QueryNode& node = query.node(i);
    if (node.kind == QueryNode::Kind::Text && !node.regularExpression) {
        into.push_back(i);
    } else if (node.kind == QueryNode::Kind::And) {
        for (const std::size_t operand : node.operands) {
            collectRequiredTexts(query, operand, into);
        }
    }
}

}  // namespace

bool timeInRange(const LogIndex& log, MessageNumber message, std::string_view time,
                 const PlacedTimeRange& range) {
    // A time that does not parse as a time of day fails the term; the day comes from the index,
    // not from the field.
    const std::optional<std::uint32_t> ofDay = timeOfDay(textTrim(time));
    return ofDay && range.holds(log.dayOf(message), *ofDay);
}

bool fieldTextMatches(std::string_view field, std::string_view foldedValue, bool prefix) {
    field = textTrim(field);
    // Exact terms need equal lengths, prefix terms a field at least as long: trimmed field "Abc"
    // with value "ab" holds only as a prefix.
    if (field.size() < foldedValue.size() || (!prefix && field.size() != foldedValue.size())) {
        return false;
    }
    for (std::size_t k = 0; k < foldedValue.size(); ++k) {
        if (folded(field[k]) != static_cast<unsigned char>(foldedValue[k])) {
            return false;
        }
    }
    return true;
}

bool numberInRange(std::string_view field, const QueryNode& range) {
    field = textTrim(field);
    std::uint64_t value = 0;
    // The whole trimmed field must be an unsigned decimal: "42" holds for [10, 50], while "42ms",
    // "-4", an empty field and a number too big for 64 bits do not.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return !field.empty() && error == std::errc() && end == field.data() + field.size() &&
           value >= range.first && value <= range.last;
}

// What the search holds of the block of messages being answered and of the message at hand.
struct QueryEvaluator::Block {
    // Set by useLog; every method below reads the index through it.
    const LogIndex* log = nullptr;
    std::size_t first = 0;  // the block's messages [first, end)
    std::size_t end = 0;
    // Reused from block to block; place returns room for the bytes of a given offset and size.
    AlignedReadBuffer bytes;  // read by the search itself
    std::string_view text;    // the bytes searched: from the marker of first on
    std::uint64_t offset = 0;
    // For each text term: whether it has been searched in this block, and whether each message
    // of the block that needed it holds it.
    std::vector<std::uint8_t> searched;
    // Indexed by node, then by message minus first; only text nodes are sized, once per block.
    std::vector<std::vector<std::uint8_t>> hits;
    // A text term that every match needs, searched in the whole block first: a message that
    // lacks it is answered at once, and no other term is searched in it.
    std::optional<std::size_t> key;

    // False while no key was searched in this block; m must lie in [first, end).
    bool lacksKey(std::size_t m) const { return key && hits[*key][m - first] == 0; }

    std::size_t message = 0;
    // Of message, once located: most terms never look at the row, so the index is asked only
    // when one does.
    std::string_view summary;
    bool located = false;
    bool hasRow = false;
    bool fieldsTaken = false;
    SummaryFields fields;

    // Makes message m, whose summary line (empty when it has none) is given, the message at hand.
    void at(std::size_t m, std::string_view summaryLine) {
        message = m;
        summary = summaryLine;
        located = true;
        // A non-empty summary line is a row; for an empty one the index tells whether the message
        // has one.
        hasRow = !summaryLine.empty() || log->hasSummaryLine(MessageNumber(m));
        fieldsTaken = false;
    }

    // Makes message m of the block the message at hand.
    void enter(std::size_t m) {
        // Defers finding the summary line: most messages are answered without it.
        message = m;
        located = false;
        fieldsTaken = false;
    }

    // Finds the summary line of the message at hand in the block's bytes.
    void locate() {
        if (located) {
            return;
        }
        located = true;
        summary = {};
        hasRow = log->hasSummaryLine(MessageNumber(message));
        if (hasRow) {
            const MessageRecord record = log->record(MessageNumber(message));
            // The summary line is cut out of the block's text by its file offset, so the text must
            // reach past it; messagesBytesEnd makes sure of that.
            summary = text.substr(static_cast<std::size_t>(record.summaryOffset - offset),
                                  record.summaryLength);
        }
    }
};

// Where the bytes of messages [first, end) end: at the marker of end, or further when the summary
// line of one of the last two messages (the last one when the range holds one) lies past it, as a
// message of fewer than three lines has it.
ByteOffset messagesBytesEnd(const LogIndex& log, MessageNumber first, MessageNumber end) {
    std::uint64_t bytesEnd = log.messageStartOrEnd(end).value;
    for (MessageNumber m(end.value - std::min<std::size_t>(end - first, 2)); m < end; ++m) {
        if (log.hasSummaryLine(m)) {
            const MessageRecord record = log.record(m);
            bytesEnd = std::max(bytesEnd, record.summaryOffset + record.summaryLength);
        }
    }
    return ByteOffset(bytesEnd);
}

QueryEvaluator::QueryEvaluator(const Query& query, bool matchCase,
                               std::vector<Predicate> predicates)
    : query_(query),
      predicates_(std::move(predicates)),
      matchers_(query.nodes.size()),
      costs_(query.nodes.size()),
      searchedCount_(query.nodes.size()),
      hitCount_(query.nodes.size()),
      block_(std::make_unique<Block>()) {
    // Only Text nodes get a matcher; costs are fixed here, while the order among equal costs
    // changes with the hit counts.
    for (std::size_t i = 0; i < query_.nodes.size(); ++i) {
        const QueryNode& node = query_.nodes[i];
        if (node.kind == QueryNode::Kind::Text) {
            matchers_[i] = std::make_unique<TextMatcher>(
                SearchPattern{node.text, matchCase, node.regularExpression});
        }
        costs_[i] = costOf(query_, i);
    }
    // rowKey_ is a caseless literal matcher for the longest required field value, checked against
    // the summary line before anything else is looked at.
    if (!query_.nodes.empty()) {
        collectRequiredTexts(query_, query_.root, requiredTexts_);
        if (std::string key = requiredFieldValue(query_, query_.root); !key.empty()) {
            rowKey_ = std::make_unique<TextMatcher>(SearchPattern{std::move(key), false, false});
        }
    }
    // With no counts yet every share is (0+1)/(0+2) = 0.5, so this first order is by cost alone.
    orderOperands();
    block_->hits.resize(query_.nodes.size());
    block_->searched.resize(query_.nodes.size());
}

QueryEvaluator::~QueryEvaluator() = default;

// Time ranges are placed against the log's first time of day, and placed again only when that time
// differs from the last placement; the log pointer is set on every call.
void QueryEvaluator::useLog(const LogIndex& log) {
    block_->log = &log;
    const std::optional<std::uint32_t> first = log.days().firstTimeOfDay();
    if (timesPlaced_ && placedFirst_ == first) {
        return;
    }
    placedTimes_.resize(query_.nodes.size());
    for (std::size_t i = 0; i < query_.nodes.size(); ++i) {
        if (query_.nodes[i].kind == QueryNode::Kind::TimeRange) {
            placedTimes_[i] = placeTimeRange(query_.nodes[i].time, first);
        }
    }
    timesPlaced_ = true;
    placedFirst_ = first;
}

// Estimates how often term i holds from its counts: 3 hits in 10 messages give 4/12, about 0.33;
// non-text terms give 0.5.
double QueryEvaluator::hitShare(std::size_t i) const {
    return matchers_[i] ? (static_cast<double>(hitCount_[i]) + 1.0) /
                              (static_cast<double>(searchedCount_[i]) + 2.0)
                        : 0.5;
}

// The answer does not depend on the order of the operands of AND and OR: the cheap ones are
// tried first, and of the text terms, those that decided most often so far: for AND the rarest,
// for OR the most frequent.
void QueryEvaluator::orderOperands() {
    auto share = [&](std::size_t i) { return hitShare(i); };
    for (QueryNode& node : query_.nodes) {
        // Negating the share sorts OR operands from the most frequent down: shares 0.1 and 0.6 run
        // 0.1 first under AND, 0.6 first under OR.
        const double sign = node.kind == QueryNode::Kind::Or ? -1.0 : 1.0;
        std::sort(node.operands.begin(), node.operands.end(), [&](std::size_t a, std::size_t b) {
            if (costs_[a] != costs_[b]) {
                return costs_[a] < costs_[b];
            }
            return sign * share(a) < sign * share(b);
        });
    }
}

// False only when the summary line lacks the required field value, without case; a message with no
// row has an empty summary, so no value is found in it.
bool QueryEvaluator::mayHold() {
    if (!rowKey_) {
        return true;
    }
    block_->locate();
    return rowKey_->findInLine(block_->summary).has_value();
}

// The summary line is taken apart at most once per message at hand; null without a row, which
// fails every field, time and number term.
const SummaryFields* QueryEvaluator::fieldsOf() {
    Block& block = *block_;
    block.locate();
    if (!block.hasRow) {
        return nullptr;
    }
    if (!block.fieldsTaken) {
        takeSummaryFields(block.summary, block.fields);
        block.fieldsTaken = true;
    }
    return &block.fields;
}

// all_of and any_of stop at the first deciding operand, so orderOperands decides which terms get
// evaluated at all, and a text term reached here is swept at once.
bool QueryEvaluator::holds(std::size_t i, std::size_t message) {
    const QueryNode& node = query_.nodes[i];
    switch (node.kind) {
        case QueryNode::Kind::And:
            return std::all_of(node.operands.begin(), node.operands.end(),
                               [&](std::size_t operand) { return holds(operand, message); });
        case QueryNode::Kind::Or:
            return std::any_of(node.operands.begin(), node.operands.end(),
                               [&](std::size_t operand) { return holds(operand, message); });
        case QueryNode::Kind::Not:
            return !holds(node.operands.front(), message);
        case QueryNode::Kind::Text:
            return textHolds(i, message);
        case QueryNode::Kind::Field:
        case QueryNode::Kind::NumberRange: {
            const SummaryFields* fields = fieldsOf();
            if (fields == nullptr) {
                return false;
            }
            for (const RowFieldLayout& layout : kRowFields) {
                // A term may name several fields; it holds when any one of them matches.
                if ((node.fields & fieldBit(layout.field)) == 0) {
                    continue;
                }
                const std::string_view text = (*fields)[layout.field];
                if (node.kind == QueryNode::Kind::Field
                        ? fieldTextMatches(text, node.text, node.prefix)
                        : numberInRange(text, node)) {
                    return true;
                }
            }
            return false;
        }
        case QueryNode::Kind::TimeRange: {
            const SummaryFields* fields = fieldsOf();
            return fields != nullptr && timeInRange(*block_->log, MessageNumber(message),
                                                    (*fields)[RowField::Time], placedTimes_[i]);
        }
        case QueryNode::Kind::MessageRange:
            // Message numbers are 0-based here but counted from 1 in the query: range [1, 1] holds
            // only for message 0.
            return message + 1 >= node.first && message + 1 <= node.last;
        case QueryNode::Kind::Predicate:
            // A predicate number beyond the list given to the constructor never holds.
            return node.predicate < predicates_.size() &&
                   predicates_[node.predicate](MessageNumber(message));
        case QueryNode::Kind::Call:
            return callHolds(node, message);
    }
    return false;
}

// Answers node i without sweeping any text: a text term not yet swept in this block is Unknown,
// and every other leaf is evaluated through holds.
QueryEvaluator::Answer QueryEvaluator::decide(std::size_t i, std::size_t message) {
    const QueryNode& node = query_.nodes[i];
    switch (node.kind) {
        case QueryNode::Kind::And:
        case QueryNode::Kind::Or: {
            // Kleene's logic: AND is No as soon as one operand is, OR is Yes as soon as one is.
            const Answer decisive = node.kind == QueryNode::Kind::And ? Answer::No : Answer::Yes;
            Answer answer = node.kind == QueryNode::Kind::And ? Answer::Yes : Answer::No;
            for (const std::size_t operand : node.operands) {
                const Answer part = decide(operand, message);
                if (part == decisive) {
                    // Yes or No from one operand may still hide an Unknown: And(Field false, Text)
                    // is No at once, Or(Text, Field false) stays Unknown.
                    return decisive;
                }
                if (part == Answer::Unknown) {
                    answer = Answer::Unknown;
                }
            }
            return answer;
        }
        case QueryNode::Kind::Not: {
            const Answer part = decide(node.operands.front(), message);
            // NOT keeps Unknown as it is, since the negation of an open answer is open too.
            return part == Answer::Unknown ? part : part == Answer::Yes ? Answer::No : Answer::Yes;
        }
        case QueryNode::Kind::Text:
            if (!block_->searched[i]) {
                return Answer::Unknown;
            }
            return block_->hits[i][message - block_->first] != 0 ? Answer::Yes : Answer::No;
        default:
            return holds(i, message) ? Answer::Yes : Answer::No;
    }
}

// On the first look at a term in a block, sweeps it over every later message of the block that
// needs it, so one sweep serves many messages.
bool QueryEvaluator::textHolds(std::size_t node, std::size_t message) {
    Block& block = *block_;
    std::vector<std::uint8_t>& hits = block.hits[node];
    if (!block.searched[node]) {
        // The messages before are answered already. Of the rest of the block, only those whose
        // answer the terms known so far leave open are searched, run by run.
        std::fill(hits.begin() + static_cast<std::ptrdiff_t>(message - block.first), hits.end(),
                  std::uint8_t{0});
        // runStart equal to block.end means no run is open; the loop reaches block.end itself so
        // that a run open at the end is swept: needed messages 102, 103 and 106 of [100, 110) give
        // runs [102, 104) and [106, 107).
        std::size_t runStart = block.end;
        for (std::size_t m = message; m <= block.end; ++m) {
            bool needed = false;
            if (m < block.end) {
                block.enter(m);
                // A message lacking the key, or its row value, or already decided by other terms,
                // needs no sweep; its hit stays 0.
                needed =
                    !block.lacksKey(m) && mayHold() && decide(query_.root, m) == Answer::Unknown;
            }
            if (needed && runStart == block.end) {
                runStart = m;
            } else if (!needed && runStart != block.end) {
                searchRun(node, runStart, m);
                runStart = block.end;
            }
        }
        // Marked only after the loop, so decide inside it still treats this term as Unknown; enter
        // puts back the message that the loop moved away from.
        block.searched[node] = 1;
        block.enter(message);
    }
    return hits[message - block.first] != 0;
}

// Without a callMembership_ callback every call term fails.
bool QueryEvaluator::callHolds(const QueryNode& node, std::size_t message) {
    if (!callMembership_) {
        return false;
    }
    const Block& block = *block_;
    const MessageNumber number(message);
    // The message's bytes run from its marker to its end, both clamped to the block's text.
    const std::size_t start =
        std::min(static_cast<std::size_t>(block.log->markerOffset(number).value - block.offset),
                 block.text.size());
    const std::size_t end =
        std::min(static_cast<std::size_t>(block.log->messageEnd(number).value - block.offset),
                 block.text.size());
    return callMembership_(node, number, block.text.substr(start, end - start));
}

// Sweeps term node over messages [a, b), counting them as searched and the hits among them for
// hitShare.
void QueryEvaluator::searchRun(std::size_t node, std::size_t a, std::size_t b) {
    Block& block = *block_;
    const LogIndex& log = *block.log;
    std::vector<std::uint8_t>& hits = block.hits[node];
    // The bytes end where the summary lines of [a, b) end, never past the block's text.
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(
        messagesBytesEnd(log, MessageNumber(a), MessageNumber(b)).value - block.offset,
        block.text.size()));
    searchedCount_[node] += b - a;
    MessageSweep(*matchers_[node])
        .search(log, block.text.data(), ByteOffset(block.offset), size, MessageNumber(a),
                MessageNumber(std::min(b + 2, log.messageCount())), [&](MessageNumber hit) {
                    // Reports at or past b end the sweep; reports before a, which the sweep can
                    // give for a summary line below a later marker, are dropped.
                    if (hit.value >= b) {
                        return false;
                    }
                    if (hit.value >= a) {
                        hits[hit.value - block.first] = 1;
                        ++hitCount_[node];
                    }
                    return true;
                });
}

bool QueryEvaluator::search(const LogIndex& log, MessageNumber firstMessage,
                            MessageNumber endMessage, const MatchSink& sink,
                            const SearchProgress& progress, std::uint64_t blockBytes) {
    const std::size_t from = firstMessage.value;
    // An end past the log is cut to its message count; an empty range has nothing to report and is
    // not ended.
    const std::size_t to = std::min(endMessage.value, log.messageCount());
    if (from >= to) {
        return true;
    }
    useLog(log);
    return query_.hasTextTerm() ? searchBlocks(log, from, to, sink, progress, blockBytes)
                                : searchRows(log, from, to, sink, progress);
}

// Answers each message from its summary line alone; no message bytes are read.
bool QueryEvaluator::searchRows(const LogIndex& log, std::size_t from, std::size_t to,
                                const MatchSink& sink, const SearchProgress& progress) {
    // When no term looks at row fields, messages are counted without walking their summary lines,
    // and at asks the index for each row.
    const bool needsRows = std::any_of(query_.nodes.begin(), query_.nodes.end(), [](auto& node) {
        return node.kind == QueryNode::Kind::Field || node.kind == QueryNode::Kind::TimeRange ||
               node.kind == QueryNode::Kind::NumberRange;
    });
    bool ended = false;
    auto answer = [&](std::size_t message, std::string_view summary) {
        // Progress is told every 4096 messages from from on: with from = 10 at 10, 4106 and so on,
        // by marker offset against the text's end.
        if (progress && (message - from) % kRowsPerProgress == 0 &&
            !progress(log.markerOffset(MessageNumber(message)).value, log.textEnd().value)) {
            throw SearchCancelled();
        }
        block_->at(message, summary);
        ended = mayHold() && holds(query_.root, message) && !sink(MessageNumber(message));
        // Stops the walk when sink ended the search or when the next message would be to or past
        // it.
        return !ended && message + 1 < to;
    };
    if (needsRows) {
        log.forEachSummaryLine(MessageNumber(from),
                               [&](MessageNumber message, std::string_view summary) {
                                   return answer(message.value, summary);
                               });
    } else {
        for (std::size_t message = from; answer(message, {});) {
            ++message;
        }
    }
    return !ended;
}

bool QueryEvaluator::searchBlocks(const LogIndex& log, std::size_t from, std::size_t to,
                                  const MatchSink& sink, const SearchProgress& progress,
                                  std::uint64_t blockBytes) {
    Block& block = *block_;
    std::uint64_t done = 0;
    for (std::size_t a = from; a < to;) {
        // Each block holds at least one whole message, so a may always move on.
        const std::size_t b =
            wholeMessagesEnd(log, MessageNumber(a), MessageNumber(to), blockBytes).value;
        block.first = a;
        block.end = b;
        block.offset = log.markerOffset(MessageNumber(a)).value;
        const auto size = static_cast<std::size_t>(
            messagesBytesEnd(log, MessageNumber(a), MessageNumber(b)).value - block.offset);
        char* const bytes = block.bytes.place(block.offset, size);
        log.readRange(ByteOffset(block.offset), bytes, size);
        block.text = std::string_view(bytes, size);
        done += size;
        // The total is never below the bytes done, which keeps the share at most one.
        if (progress && !progress(done, std::max(done, log.textEnd().value))) {
            throw SearchCancelled();
        }
        // Text answers are per block: every term is unswept again, and each hits list holds one
        // entry per message of the block.
        std::fill(block.searched.begin(), block.searched.end(), std::uint8_t{0});
        for (std::size_t node = 0; node < query_.nodes.size(); ++node) {
            if (matchers_[node]) {
                block.hits[node].resize(b - a);
            }
        }
        block.key.reset();
        if (!requiredTexts_.empty()) {
            // The required text term with the lowest hit share so far is swept over the whole
            // block first, so a message lacking it is passed over without any other work.
            const std::size_t key = *std::min_element(
                requiredTexts_.begin(), requiredTexts_.end(),
                [&](std::size_t x, std::size_t y) { return hitShare(x) < hitShare(y); });
            std::fill(block.hits[key].begin(), block.hits[key].end(), std::uint8_t{0});
            searchRun(key, a, b);
            block.searched[key] = 1;
            block.key = key;
        }
        // Messages are answered in order, so each reaches sink once and in ascending order.
        for (std::size_t m = a; m < b; ++m) {
            if (block.lacksKey(m)) {
                continue;
            }
            block.enter(m);
            if (mayHold() && holds(query_.root, m) && !sink(MessageNumber(m))) {
                return false;
            }
        }
        // Hit counts from this block reorder the operands for the next one.
        orderOperands();
        a = b;
    }
    return true;
}

// Answers one message from the given summary line; no message bytes are read here.
bool QueryEvaluator::holdsForRow(const LogIndex& log, MessageNumber message,
                                 std::string_view summaryLine) {
    useLog(log);
    block_->at(message.value, summaryLine);
    return mayHold() && holds(query_.root, message.value);
}

// Makes bytes, which must start at the message's marker and reach past its summary line, a block
// of that one message with no key.
bool QueryEvaluator::holdsForMessage(const LogIndex& log, MessageNumber number,
                                     std::string_view bytes) {
    const std::size_t message = number.value;
    Block& block = *block_;
    useLog(log);
    block.first = message;
    block.end = message + 1;
    block.offset = log.markerOffset(number).value;
    block.text = bytes;
    block.key.reset();
    std::fill(block.searched.begin(), block.searched.end(), std::uint8_t{0});
    for (std::size_t node = 0; node < query_.nodes.size(); ++node) {
        if (matchers_[node]) {
            block.hits[node].resize(1);
        }
    }
    block.enter(message);
    return mayHold() && holds(query_.root, message);
}

void readMessageBytes(const LogIndex& log, MessageNumber message, std::vector<char>& into) {
    const ByteOffset offset = log.markerOffset(message);
    // Reads from the marker to messagesBytesEnd, so a summary line below the next marker is
    // included, as holdsForMessage needs.
    into.resize(static_cast<std::size_t>(messagesBytesEnd(log, message, message + 1) - offset));
    log.readRange(offset, into.data(), into.size());
}

std::vector<std::uint32_t> filterMessages(const LogIndex& log, QueryEvaluator& query,
                                          const SearchProgress& progress,
                                          std::uint64_t blockBytes) {
    return filterMessagesFrom(log, query, MessageNumber(0), progress, blockBytes);
}

std::vector<std::uint32_t> filterMessagesFrom(const LogIndex& log, QueryEvaluator& query,
                                              MessageNumber first, const SearchProgress& progress,
                                              std::uint64_t blockBytes) {
    std::vector<std::uint32_t> shown;
    // A first at or past the end gives an empty list without searching.
    if (first.value >= log.messageCount()) {
        return shown;
    }
    // Reserved pages cost nothing until written.
    shown.reserve(log.messageCount() - first.value);
    // The sink always goes on, so the result of search is not needed; cancellation leaves by
    // SearchCancelled instead.
    query.search(
        log, first, MessageNumber(log.messageCount()),
        [&](MessageNumber message) {
            shown.push_back(static_cast<std::uint32_t>(message.value));
            return true;
        },
        progress, blockBytes);
    return shown;
}

}  // namespace veltrace
