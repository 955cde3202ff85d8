#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "log/index/positions.h"
#include "log/search/message_search.h"
#include "log/search/query.h"
#include "log/search/query_evaluator.h"
#include "log/search/text_matcher.h"

struct QueryTerms;

namespace veltrace {
class LogIndex;
}

// What the filter bar holds: a text searched plainly or as an expression, or a query over
// whole messages.
struct FilterPattern {
    veltrace::SearchPattern search;
    bool query = false;

    bool operator==(const FilterPattern&) const = default;
};

// The filter set on the list, kept to apply it to the messages that come and to a reloaded log.
class ListFilter {
public:
    // A query may also hold terms. Fails with InvalidQuery, or as TextMatcher fails for the text.
    ListFilter(const FilterPattern& pattern, const QueryTerms& terms);

    const FilterPattern& pattern() const { return pattern_; }
    // Whether the filter holds one of the terms or a call term, so that what it keeps changes
    // with them.
    bool usesQueryTerms() const { return usesQueryTerms_; }
    // Every message the filter keeps. Fails with SearchCancelled.
    std::vector<std::uint32_t> kept(const veltrace::LogIndex& log,
                                    const veltrace::SearchProgress& progress = {});
    // The messages it keeps from first on. Fails with SearchCancelled.
    std::vector<std::uint32_t> keptFrom(const veltrace::LogIndex& log,
                                        veltrace::MessageNumber first);

private:
    FilterPattern pattern_;
    std::unique_ptr<veltrace::TextMatcher> matcher_;
    std::unique_ptr<veltrace::QueryEvaluator> query_;
    bool usesQueryTerms_ = false;
};
