#include "log/search/query_find.h"

namespace veltrace {

namespace {

constexpr std::size_t kFirstUpRange = 1024;

// The first shown match in [from, to).
std::optional<std::size_t> firstMatch(const LogIndex& log, QueryEvaluator& query, std::size_t from,
                                      std::size_t to, const SearchProgress& progress,
                                      const std::function<bool(std::size_t)>& shown) {
    std::optional<std::size_t> found;
    if (from < to) {
        query.search(
            log, from, to,
            [&](std::size_t message) {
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
std::optional<std::size_t> lastMatch(const LogIndex& log, QueryEvaluator& query, std::size_t from,
                                     std::size_t to, const SearchProgress& progress,
                                     const std::function<bool(std::size_t)>& shown) {
    std::size_t length = kFirstUpRange;
    while (to > from) {
        const std::size_t begin = to - from > length ? to - length : from;
        std::optional<std::size_t> found;
        query.search(
            log, begin, to,
            [&](std::size_t message) {
                if (!shown || shown(message)) {
                    found = message;
                }
                return true;
            },
            progress);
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
                                             std::size_t start, bool down,
                                             const SearchProgress& progress,
                                             const std::function<bool(std::size_t)>& shown) {
    const std::size_t count = log.messageCount();
    if (start >= count) {
        return std::nullopt;
    }
    if (down) {
        if (const auto after = firstMatch(log, query, start + 1, count, progress, shown)) {
            return FoundMessage{*after, false};
        }
        if (const auto wrapped = firstMatch(log, query, 0, start + 1, progress, shown)) {
            return FoundMessage{*wrapped, true};
        }
        return std::nullopt;
    }
    if (const auto before = lastMatch(log, query, 0, start, progress, shown)) {
        return FoundMessage{*before, false};
    }
    if (const auto wrapped = lastMatch(log, query, start, count, progress, shown)) {
        return FoundMessage{*wrapped, true};
    }
    return std::nullopt;
}

std::optional<SearchPattern> markedTextTerm(const Query& query, bool matchCase) {
    std::vector<std::size_t> open{query.root};
    while (!open.empty()) {
        const QueryNode& node = query.node(open.back());
        open.pop_back();
        switch (node.kind) {
            case QueryNode::Kind::Text:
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
