#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "log/index/positions.h"
#include "log/search/message_hits.h"
#include "log/search/query_evaluator.h"
#include "log/search/text_matcher.h"

// The last search of Find Next: its pattern, made ready once, and the match shown last. For a
// query, matcher marks the hit of its first text term, when it has one.
struct FindState {
    veltrace::SearchPattern pattern;
    bool isQuery = false;
    std::unique_ptr<veltrace::QueryEvaluator> query;
    std::unique_ptr<veltrace::TextMatcher> matcher;
    std::optional<veltrace::MessageNumber> message;
    veltrace::MessageHit hit{};
    // The messages this search went to, ascending: the overview strip's ticks.
    std::vector<std::size_t> found;
};

bool samePattern(const veltrace::SearchPattern& a, const veltrace::SearchPattern& b);
