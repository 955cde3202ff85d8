#pragma once

#include <string_view>
#include <vector>

#include "log/search/query_evaluator.h"

// The words a query of the window may hold besides the row's fields and text, such as
// "marked", with what decides them for a message; and what decides call terms.
struct QueryTerms {
    std::vector<std::string_view> names;
    std::vector<veltrace::QueryEvaluator::Predicate> predicates;
    veltrace::QueryEvaluator::CallMembership callMembership;
};
