#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "log/index/log_index.h"
#include "log/row/row_fields.h"
#include "log/search/message_search.h"
#include "log/search/query.h"
#include "log/search/text_matcher.h"

namespace veltrace {

// Whether a field term holds for a field's text as the row took it: trimmed of blanks and
// folded as plain search folds, it equals the (folded) value, or begins with it.
bool fieldTextMatches(std::string_view field, std::string_view foldedValue, bool prefix);
// Whether a field, trimmed, is a decimal number within the range of a NumberRange term.
bool numberInRange(std::string_view field, const QueryNode& range);
// Whether a message, whose Time field is time, lies within a range placed on its log's line.
bool timeInRange(const LogIndex& log, MessageNumber message, std::string_view time,
                 const PlacedTimeRange& range);

// Answers a query for the messages of a log, reading the log once, front to back, in blocks of
// whole messages as the plain search does. Each message's terms are evaluated only as far as
// its answer needs, the cheap ones (its number, its row's fields) first; a text term is
// searched in a block only when some message needs it, and then only in the messages whose
// answer is still open. A query without text terms reads only the summary lines. Not for use
// from two threads at once.
class QueryEvaluator {
public:
    // Caller-supplied terms (such as marks) by their number in the query.
    using Predicate = std::function<bool(MessageNumber message)>;

    // Whether a message, given by its bytes from its marker line to the next marker (or the
    // text's end), belongs to a call that the call term asks for.
    using CallMembership =
        std::function<bool(const QueryNode& term, MessageNumber message, std::string_view bytes)>;

    QueryEvaluator(const Query& query, bool matchCase, std::vector<Predicate> predicates = {});
    ~QueryEvaluator();
    QueryEvaluator(const QueryEvaluator&) = delete;
    QueryEvaluator& operator=(const QueryEvaluator&) = delete;

    // What call terms ask; without it, they hold for no message.
    void setCallMembership(CallMembership membership) { callMembership_ = std::move(membership); }

    // Reports each message in [from, to) for which the query holds, in ascending order. Returns
    // false once sink has ended the search. Fails with SearchCancelled.
    bool search(const LogIndex& log, MessageNumber from, MessageNumber to, const MatchSink& sink,
                const SearchProgress& progress = {}, std::uint64_t blockBytes = kSearchBlockBytes);

    // Whether the query holds for one message, answered from its summary line alone (empty when
    // it has none); only for a query without text terms.
    bool holdsForRow(const LogIndex& log, MessageNumber message, std::string_view summaryLine);
    // Whether the query holds for one message whose bytes readMessageBytes gave: so that many
    // queries answer for a message read once.
    bool holdsForMessage(const LogIndex& log, MessageNumber message, std::string_view bytes);

private:
    struct Block;
    enum class Answer : std::uint8_t { No, Yes, Unknown };

    // Answers for messages of log from now on: places the time ranges on its line.
    void useLog(const LogIndex& log);
    void orderOperands();
    // The share of the messages searched for text term i that held it so far, guessed at first.
    double hitShare(std::size_t i) const;
    // False when the message at hand lacks in its summary line a value that every message the
    // query holds for has there: answered without taking the line apart.
    bool mayHold();
    bool holds(std::size_t node, std::size_t message);
    // The answer as far as the text terms searched so far in the block tell it.
    Answer decide(std::size_t node, std::size_t message);
    const SummaryFields* fieldsOf();
    bool textHolds(std::size_t node, std::size_t message);
    bool callHolds(const QueryNode& node, std::size_t message);
    // Searches the messages [a, b) of the block for a text term.
    void searchRun(std::size_t node, std::size_t a, std::size_t b);
    bool searchBlocks(const LogIndex& log, std::size_t from, std::size_t to, const MatchSink& sink,
                      const SearchProgress& progress, std::uint64_t blockBytes);
    bool searchRows(const LogIndex& log, std::size_t from, std::size_t to, const MatchSink& sink,
                    const SearchProgress& progress);

    Query query_;
    std::vector<Predicate> predicates_;
    CallMembership callMembership_;
    std::vector<std::unique_ptr<TextMatcher>> matchers_;  // by node; only for text terms
    // The longest value of the field terms that every match needs, without case; none when the
    // query needs none.
    std::unique_ptr<TextMatcher> rowKey_;
    std::vector<std::size_t> requiredTexts_;  // the plain text terms that every match needs
    std::vector<int> costs_;                  // by node: what deciding it costs
    // By node: the time ranges on the line of the log answered for, whose first time was this.
    std::vector<PlacedTimeRange> placedTimes_;
    bool timesPlaced_ = false;
    std::optional<std::uint32_t> placedFirst_;
    // By text term: how many messages it was searched in, and how many of them hold it.
    std::vector<std::uint64_t> searchedCount_;
    std::vector<std::uint64_t> hitCount_;
    std::unique_ptr<Block> block_;
};

// Where the bytes end that hold the messages [first, end) with their summary lines: at the
// marker line of end, or further where one of the last two has fewer than three lines of its
// own and its summary line lies below the next markers.
ByteOffset messagesBytesEnd(const LogIndex& log, MessageNumber first, MessageNumber end);

// The bytes of one message as a query searches them: from its marker line to the next marker,
// or further where its summary line lies below that marker.
void readMessageBytes(const LogIndex& log, MessageNumber message, std::vector<char>& into);

// Every message for which the query holds, in list order, 4 bytes each. Fails with
// SearchCancelled.
std::vector<std::uint32_t> filterMessages(const LogIndex& log, QueryEvaluator& query,
                                          const SearchProgress& progress = {},
                                          std::uint64_t blockBytes = kSearchBlockBytes);

// The messages from first on for which the query holds, in list order: what a filter adds for
// the messages that came when the log grew. Fails with SearchCancelled.
std::vector<std::uint32_t> filterMessagesFrom(const LogIndex& log, QueryEvaluator& query,
                                              MessageNumber first,
                                              const SearchProgress& progress = {},
                                              std::uint64_t blockBytes = kSearchBlockBytes);

}  // namespace veltrace
