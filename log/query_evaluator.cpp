/*
 * Decides, message by message, whether each message of a log satisfies a parsed query tree, and
 * hands the matches to a sink in log order. When the query has no text term, searchRows walks the
 * message indices and parses summary lines only if some node reads row fields. Otherwise
 * searchBlocks reads runs of messages into a byte buffer, and each text node sweeps that buffer
 * lazily once per block. The shared Block state must be set up in a fixed order: search stores the
 * log, each path fills the block and calls at() for a message, and only then does holds run.
 */
#include "log/query_evaluator.h"

#include <algorithm>

#include "common/text_ops.h"

namespace veltrace {

namespace {

// Marks a text node whose hit flags for the current block are not yet computed; it is SIZE_MAX so
// that no message index in a block can equal it.
constexpr std::size_t kNotSearched = SIZE_MAX;
// How often the search over the summary lines alone reports its progress.
constexpr std::size_t kRowsPerProgress = 4096;

// Casts to unsigned char first so that bytes above 127 reach foldLatin1 as 128..255 and not as
// negative values.
unsigned char folded(char c) {
    return foldLatin1(static_cast<unsigned char>(c));
}

// How much it costs to decide a node for one message: its number is at hand, its row's fields
// need the summary line taken apart, its text needs the message searched.
int costOf(const Query& query, std::size_t i) {
    // Costs order the operands of AND and OR. 0 means the message number alone decides the node, 1
    // means the summary line must be parsed, and 2 or 3 mean the message text must be searched,
    // with a regular expression costing 3.
    const QueryNode& node = query.node(i);
    switch (node.kind) {
        case QueryNode::Kind::MessageRange:
        case QueryNode::Kind::Predicate:
            return 0;
        case QueryNode::Kind::Field:
        case QueryNode::Kind::TimeRange:
            return 1;
        case QueryNode::Kind::Text:
            return node.regularExpression ? 3 : 2;
        // And, Or and Not cost as much as their dearest operand, found recursively. For example,
        // AND(field, regex text) costs 3.
        default: {
            int cost = 0;
            for (const std::size_t operand : node.operands) {
                cost = std::max(cost, costOf(query, operand));
            }
            return cost;
        }
    }
}

}  // namespace

// Expects foldedValue to be folded already, and folds only the trimmed field. Without prefix the
// lengths must be equal. With prefix the field may be longer. For example, a field of " 12 "
// trimmed to "12" matches the value "1" with prefix but not without it.
bool fieldTextMatches(std::string_view field, std::string_view foldedValue, bool prefix) {
    field = textTrim(field);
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

// range.text holds the low bound and range.high the high one, and a missing side always passes. A
// bound is compared only over its own length. So with low "12:04" and high "12:05", the time
// "12:05:59" compares equal to the high bound and lies in range.
bool timeInRange(std::string_view time, const QueryNode& range) {
    time = textTrim(time);
    // Compares the time's first bound.size() characters with the bound, folded, as text.
    auto compare = [time](std::string_view bound) {
        const std::size_t n = std::min(time.size(), bound.size());
        for (std::size_t k = 0; k < n; ++k) {
            const unsigned char a = folded(time[k]);
            const auto b = static_cast<unsigned char>(bound[k]);
            if (a != b) {
                return a < b ? -1 : 1;
            }
        }
        // A time that agrees with the bound but is shorter counts as below it. For example, "12"
        // is below "12:04".
        return time.size() < bound.size() ? -1 : 0;
    };
    return (!range.hasLow || compare(range.text) >= 0) &&
           (!range.hasHigh || compare(range.high) <= 0);
}

// What the search holds of the block of messages being answered and of the message at hand.
struct QueryEvaluator::Block {
    const LogIndex* log = nullptr;
    std::size_t first = 0;  // the block's messages [first, end)
    std::size_t end = 0;
    std::size_t searchEnd = 0;  // the messages the block's bytes reach into
    std::vector<char> bytes;    // from the marker of first on
    // File offset of bytes[0], which is the marker of first. Summary offsets from the log are made
    // relative to the buffer by subtracting this value.
    std::uint64_t offset = 0;
    // For each text term: whether each message of the block holds it, known from searchedFrom.
    std::vector<std::vector<std::uint8_t>> hits;
    // For each node, the first message of the block whose flags in hits are valid, or kNotSearched
    // until the node's text has been searched in this block.
    std::vector<std::size_t> searchedFrom;

    std::size_t message = 0;
    std::string_view summary;  // of message
    bool hasRow = false;
    bool fieldsTaken = false;
    SummaryFields fields;

    // Must be called before holds for each message. It clears fieldsTaken so that fieldsOf parses
    // the new summary line. hasRow is true only when the log has a line two past the message's
    // index entry. Without that line, Field and TimeRange nodes do not hold.
    void at(std::size_t m, std::string_view summaryLine) {
        message = m;
        summary = summaryLine;
        hasRow = log->msgIndexEntry(m) + 2 < log->lineCount();
        fieldsTaken = false;
    }
};

// Builds one TextMatcher for each Text node, using the given matchCase. Operands are stable-sorted
// by cost, and the costs are read from the query passed in.
QueryEvaluator::QueryEvaluator(const Query& query, bool matchCase,
                               std::vector<Predicate> predicates)
    : query_(query),
      predicates_(std::move(predicates)),
      matchers_(query.nodes.size()),
      block_(std::make_unique<Block>()) {
    for (std::size_t i = 0; i < query_.nodes.size(); ++i) {
        QueryNode& node = query_.nodes[i];
        if (node.kind == QueryNode::Kind::Text) {
            matchers_[i] = std::make_unique<TextMatcher>(
                SearchPattern{node.text, matchCase, node.regularExpression});
        }
        // The answer does not depend on the order of AND's and OR's operands: the cheap ones
        // are tried first.
        std::stable_sort(
            node.operands.begin(), node.operands.end(),
            [&](std::size_t a, std::size_t b) { return costOf(query, a) < costOf(query, b); });
    }
    // Sized for every node. Only text nodes use these entries, and searchBlocks resizes and resets
    // them for each block.
    block_->hits.resize(query_.nodes.size());
    block_->searchedFrom.resize(query_.nodes.size(), kNotSearched);
}

QueryEvaluator::~QueryEvaluator() = default;

// Parses the current summary line at most once per message, however many Field or TimeRange nodes
// ask. Returns null when the message has no row.
const SummaryFields* QueryEvaluator::fieldsOf() {
    Block& block = *block_;
    if (!block.hasRow) {
        return nullptr;
    }
    if (!block.fieldsTaken) {
        takeSummaryFields(block.summary, block.fields);
        block.fieldsTaken = true;
    }
    return &block.fields;
}

// Evaluates node i for the current message. all_of and any_of stop at the first deciding operand,
// so after the cost sort a cheap operand can spare a text search. Not reads only its first
// operand.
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
        case QueryNode::Kind::Field: {
            const SummaryFields* fields = fieldsOf();
            if (fields == nullptr) {
                return false;
            }
            // A Field node holds when any one of the fields named by its bit mask matches.
            for (const RowFieldSpec& spec : kRowFields) {
                if ((node.fields & fieldBit(spec.field)) != 0 &&
                    fieldTextMatches((*fields)[spec.field], node.text, node.prefix)) {
                    return true;
                }
            }
            return false;
        }
        case QueryNode::Kind::TimeRange: {
            const SummaryFields* fields = fieldsOf();
            return fields != nullptr && timeInRange((*fields)[RowField::Time], node);
        }
        case QueryNode::Kind::MessageRange:
            // Message ranges count messages from 1 and include both ends. For example, first=1 and
            // last=10 cover the indices 0 to 9.
            return message + 1 >= node.first && message + 1 <= node.last;
        case QueryNode::Kind::Predicate:
            // A predicate index beyond the list makes the node false.
            return node.predicate < predicates_.size() && predicates_[node.predicate](message);
    }
    return false;
}

// The first time a node is asked about in a block, it sweeps the text once from this message to
// the block's end and records a flag for each message; later calls only read the flags. Messages
// before the first one asked about are never needed, because searchBlocks asks about messages in
// increasing order. Short-circuiting may skip some of them.
bool QueryEvaluator::textHolds(std::size_t node, std::size_t message) {
    Block& block = *block_;
    std::vector<std::uint8_t>& hits = block.hits[node];
    if (block.searchedFrom[node] == kNotSearched) {
        // Searched from here to the block's end: the messages before are answered already.
        block.searchedFrom[node] = message;
        std::fill(hits.begin() + static_cast<std::ptrdiff_t>(message - block.first), hits.end(),
                  std::uint8_t{0});
        MessageSweep(*matchers_[node])
            .search(*block.log, block.bytes.data(), block.offset, block.bytes.size(), message,
                    block.searchEnd, [&](std::size_t hit) {
                        // Returning false ends the sweep at the first hit past the block, so bytes
                        // read for trailing summary lines produce no flags.
                        if (hit >= block.end) {
                            return false;
                        }
                        // Hits before the message being asked about are skipped, because those
                        // messages are answered already.
                        if (hit >= message) {
                            hits[hit - block.first] = 1;
                        }
                        return true;
                    });
    }
    return hits[message - block.first] != 0;
}

// Clamps to to the message count. An empty range returns true. The result is false only when the
// sink declined a match and so stopped the search.
bool QueryEvaluator::search(const LogIndex& log, std::size_t from, std::size_t to,
                            const MatchSink& sink, const SearchProgress& progress,
                            std::uint64_t blockBytes) {
    to = std::min(to, log.messageCount());
    if (from >= to) {
        return true;
    }
    block_->log = &log;
    return query_.hasTextTerm() ? searchBlocks(log, from, to, sink, progress, blockBytes)
                                : searchRows(log, from, to, sink, progress);
}

// Progress is checked every kRowsPerProgress messages counted from from: with from=10, at 10, 4106
// and so on. A refusal throws SearchCancelled.
bool QueryEvaluator::searchRows(const LogIndex& log, std::size_t from, std::size_t to,
                                const MatchSink& sink, const SearchProgress& progress) {
    // Summary lines are read only when some node reads row fields. Otherwise messages are walked
    // by index with an empty summary.
    const bool needsRows = std::any_of(query_.nodes.begin(), query_.nodes.end(), [](auto& node) {
        return node.kind == QueryNode::Kind::Field || node.kind == QueryNode::Kind::TimeRange;
    });
    bool ended = false;
    auto answer = [&](std::size_t message, std::string_view summary) {
        if (progress && (message - from) % kRowsPerProgress == 0 &&
            !progress(log.markerOffset(message), log.textEnd())) {
            throw SearchCancelled();
        }
        block_->at(message, summary);
        // ended becomes true only when a message matches and the sink returns false.
        ended = holds(query_.root, message) && !sink(message);
        // answer's result tells the walk whether to go on: it stops after a declined match or at
        // the last message before to.
        return !ended && message + 1 < to;
    };
    if (needsRows) {
        log.forEachSummaryLine(from, answer);
    } else {
        // answer serves as the loop condition, so the loop ends as soon as answer returns false.
        for (std::size_t message = from; answer(message, {});) {
            ++message;
        }
    }
    return !ended;
}

// Each block [a, b) grows while the bytes from a's marker to the start of the message after b stay
// within blockBytes, and it always holds at least one message. With blockBytes 1000 and markers at
// 0, 400, 900 and 1300, the block starting at message 0 takes messages 0 and 1, because 900 fits
// and 1300 does not.
bool QueryEvaluator::searchBlocks(const LogIndex& log, std::size_t from, std::size_t to,
                                  const MatchSink& sink, const SearchProgress& progress,
                                  std::uint64_t blockBytes) {
    Block& block = *block_;
    const std::size_t count = log.messageCount();
    auto startOrEnd = [&](std::size_t m) {
        return m < count ? log.markerOffset(m) : log.textEnd();
    };
    // The bytes of a message's summary line, which lies below the next marker when the
    // message has fewer than three lines.
    auto summaryEnd = [&](std::size_t m) -> std::uint64_t {
        const MessageRecord record = log.record(m);
        return record.summaryOffset + record.summaryLength;
    };
    std::uint64_t done = 0;
    for (std::size_t a = from; a < to;) {
        std::size_t b = a + 1;
        while (b < to && startOrEnd(b + 1) - log.markerOffset(a) <= blockBytes) {
            ++b;
        }
        std::uint64_t readEnd = startOrEnd(b);
        // The read is extended over the summary lines of up to the last two messages of the block,
        // since those lines can lie past the next marker. min(b-a,2) keeps m from going below a.
        for (std::size_t m = b - std::min<std::size_t>(b - a, 2); m < b; ++m) {
            if (log.msgIndexEntry(m) + 2 < log.lineCount()) {
                readEnd = std::max(readEnd, summaryEnd(m));
            }
        }
        block.first = a;
        block.end = b;
        block.searchEnd = std::min(b + 2, count);
        block.offset = log.markerOffset(a);
        block.bytes.resize(static_cast<std::size_t>(readEnd - block.offset));
        log.readRange(block.offset, block.bytes.data(), block.bytes.size());
        done += block.bytes.size();
        // done counts every byte read, and bytes past a block's end are read again with the next
        // block. So done can exceed textEnd, and the max keeps the total from falling below it.
        if (progress && !progress(done, std::max(done, log.textEnd()))) {
            throw SearchCancelled();
        }
        // Resets the hit caches of the text nodes for the new block. textHolds relies on
        // kNotSearched to start a fresh sweep.
        for (std::size_t node = 0; node < query_.nodes.size(); ++node) {
            if (matchers_[node]) {
                block.hits[node].resize(b - a);
                block.searchedFrom[node] = kNotSearched;
            }
        }
        for (std::size_t m = a; m < b; ++m) {
            const MessageRecord record = log.record(m);
            std::string_view summary;
            // The summary view points into block.bytes, so it is only valid while this block is
            // being answered.
            if (log.msgIndexEntry(m) + 2 < log.lineCount()) {
                summary =
                    std::string_view(block.bytes.data() + (record.summaryOffset - block.offset),
                                     record.summaryLength);
            }
            block.at(m, summary);
            if (holds(query_.root, m) && !sink(m)) {
                return false;
            }
        }
        a = b;
    }
    return true;
}

// Collects the index of every matching message. The sink never declines, so the search runs to the
// end, and cancellation reaches the caller as the SearchCancelled exception.
std::vector<std::uint32_t> filterMessages(const LogIndex& log, QueryEvaluator& query,
                                          const SearchProgress& progress,
                                          std::uint64_t blockBytes) {
    std::vector<std::uint32_t> shown;
    // Reserved pages cost nothing until written.
    shown.reserve(log.messageCount());
    query.search(
        log, 0, log.messageCount(),
        [&](std::size_t message) {
            shown.push_back(static_cast<std::uint32_t>(message));
            return true;
        },
        progress, blockBytes);
    return shown;
}

}  // namespace veltrace
