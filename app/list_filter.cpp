/*
 * Builds either a query evaluator or a plain text matcher from a filter pattern, and hands
 * whichever was built to the log's filtering functions. Those functions run over the whole log or
 * from a given message on. The constructor sets exactly one of the two, since it either creates it
 * or throws. Both filtering methods then choose by whether the query evaluator exists.
 */
#include "app/list_filter.h"

#include <algorithm>

#include "app/query_terms.h"
#include "log/index/log_index.h"

ListFilter::ListFilter(const FilterPattern& pattern, const QueryTerms& terms) : pattern_(pattern) {
    if (pattern.query) {
        const veltrace::Query query = veltrace::parseQuery(pattern.search.text, terms.names);
        // Only predicate and call nodes depend on the terms, so a query with neither kind of node
        // leaves usesQueryTerms_ false.
        usesQueryTerms_ = std::ranges::any_of(query.nodes, [](const veltrace::QueryNode& node) {
            return node.kind == veltrace::QueryNode::Kind::Predicate ||
                   node.kind == veltrace::QueryNode::Kind::Call;
        });
        query_ = std::make_unique<veltrace::QueryEvaluator>(query, pattern.search.matchCase,
                                                            terms.predicates);
        // The call membership is handed to the evaluator once it exists, so a call term can be
        // answered when messages are filtered.
        query_->setCallMembership(terms.callMembership);
    } else {
        matcher_ = std::make_unique<veltrace::TextMatcher>(pattern.search);
    }
}

std::vector<std::uint32_t> ListFilter::kept(const veltrace::LogIndex& log,
                                            const veltrace::SearchProgress& progress) {
    return query_ ? veltrace::filterMessages(log, *query_, progress)
                  : veltrace::filterMessages(log, *matcher_, progress);
}

std::vector<std::uint32_t> ListFilter::keptFrom(const veltrace::LogIndex& log,
                                                veltrace::MessageNumber first) {
    return query_ ? veltrace::filterMessagesFrom(log, *query_, first)
                  : veltrace::filterMessagesFrom(log, *matcher_, first);
}
