/*
 * Finds the next or previous message for which a query holds, for stepping through matches, and
 * picks the text term whose hit can be marked in a found message. Going down runs forward searches
 * that stop at the first accepted match. Going up searches windows that end where the last one
 * began and double in length, keeping the last accepted match of each window. Both directions wrap
 * once to the other end of the log and report whether they did.
 */
#include "log/search/query_find.h"

namespace veltrace {

namespace {

// The length of the first window searched upward; later windows are 2048, 4096, and so on.
constexpr std::size_t kFirstUpRange = 1024;

// The first shown match in [from, to).
std::optional<MessageNumber> firstMatch(const LogIndex& log, QueryEvaluator& query,
                                        MessageNumber from, MessageNumber to,
                                        const SearchProgress& progress,
                                        const std::function<bool(MessageNumber)>& shown) {
    std::optional<MessageNumber> found;
    // An empty or reversed range finds nothing without starting a search.
    if (from < to) {
        query.search(
            log, from, to,
            [&](MessageNumber message) {
                // A match that shown rejects lets the search go on; returning false at an accepted
                // one ends it there.
                if (shown && !shown(message)) {
                    return true;
                }
                found = message;
                return false;
            },
            progress);
    }
    return found;
}

// The last shown match in [from, to), searched in ranges from to back.
std::optional<MessageNumber> lastMatch(const LogIndex& log, QueryEvaluator& query,
                                       MessageNumber from, MessageNumber to,
                                       const SearchProgress& progress,
                                       const std::function<bool(MessageNumber)>& shown) {
    std::size_t length = kFirstUpRange;
    while (to > from) {
        // Each window ends where the previous one began, clamped at from. With from 0 and to 5000
        // the windows are [3976, 5000), [1928, 3976), then [0, 1928).
        const MessageNumber begin = to - from > length ? MessageNumber(to.value - length) : from;
        std::optional<MessageNumber> found;
        query.search(
            log, begin, to,
            [&](MessageNumber message) {
                if (!shown || shown(message)) {
                    found = message;
                }
                // The sink never stops the search, so the whole window is read and found ends as
                // its last accepted match.
                return true;
            },
            progress);
        // Every match in a nearer window lies after any match in the farther ones, so the first
        // window with a match gives the answer.
        if (found) {
            return found;
        }
        to = begin;
        length *= 2;
    }
    return std::nullopt;
}

}  // namespace

std::optional<FoundMessage> findQueryMessage(const LogIndex& log, QueryEvaluator& query,
                                             MessageNumber start, bool down,
                                             const SearchProgress& progress,
                                             const std::function<bool(MessageNumber)>& shown) {
    // A start at or past the message count, an empty log included, finds nothing.
    const MessageNumber count(log.messageCount());
    if (start >= count) {
        return std::nullopt;
    }
    if (down) {
        // Down searches after start to the end, then wraps to [0, start], so that start itself
        // comes last and counts as wrapped.
        if (const auto after = firstMatch(log, query, start + 1, count, progress, shown)) {
            return FoundMessage{*after, false};
        }
        if (const auto wrapped =
                firstMatch(log, query, MessageNumber(0), start + 1, progress, shown)) {
            return FoundMessage{*wrapped, true};
        }
        return std::nullopt;
    }
    // Up searches before start, then wraps to [start, count); the latter is searched from its end
    // back, so start is again reached last.
    if (const auto before = lastMatch(log, query, MessageNumber(0), start, progress, shown)) {
        return FoundMessage{*before, false};
    }
    if (const auto wrapped = lastMatch(log, query, start, count, progress, shown)) {
        return FoundMessage{*wrapped, true};
    }
    return std::nullopt;
}

std::optional<SearchPattern> markedTextTerm(const Query& query, bool matchCase) {
    // A depth-first walk with an explicit stack. Only And and Or are entered, so a text term under
    // a Not, or anything but a Text node, is never returned.
    std::vector<std::size_t> open{query.root};
    while (!open.empty()) {
        const QueryNode& node = query.node(open.back());
        open.pop_back();
        switch (node.kind) {
            case QueryNode::Kind::Text:
                // The pattern keeps the term's own regular-expression flag and takes its case rule
                // from the caller.
                return SearchPattern{node.text, matchCase, node.regularExpression};
            case QueryNode::Kind::And:
            case QueryNode::Kind::Or:
                // Taken in their order in the query.
                open.insert(open.end(), node.operands.rbegin(), node.operands.rend());
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

}  // namespace veltrace
