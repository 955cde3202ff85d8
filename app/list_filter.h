#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "log/search/message_search.h"
#include "log/search/query.h"
#include "log/search/query_evaluator.h"
#include "log/search/text_matcher.h"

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
    // Fails with InvalidQuery, or as TextMatcher fails for the text.
    explicit ListFilter(const FilterPattern& pattern);

    const FilterPattern& pattern() const { return pattern_; }
    // Every message the filter keeps. Fails with SearchCancelled.
    std::vector<std::uint32_t> kept(const veltrace::LogIndex& log,
                                    const veltrace::SearchProgress& progress = {});
    // The messages it keeps from first on. Fails with SearchCancelled.
    std::vector<std::uint32_t> keptFrom(const veltrace::LogIndex& log, std::size_t first);

private:
    FilterPattern pattern_;
    std::unique_ptr<veltrace::TextMatcher> matcher_;
    std::unique_ptr<veltrace::QueryEvaluator> query_;
};
