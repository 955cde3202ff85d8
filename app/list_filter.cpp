#include "app/list_filter.h"

#include "log/index/log_index.h"

ListFilter::ListFilter(const FilterPattern& pattern) : pattern_(pattern) {
    if (pattern.query) {
        query_ = std::make_unique<veltrace::QueryEvaluator>(
            veltrace::parseQuery(pattern.search.text), pattern.search.matchCase);
    } else {
        matcher_ = std::make_unique<veltrace::TextMatcher>(pattern.search);
    }
}

std::vector<std::uint32_t> ListFilter::kept(const veltrace::LogIndex& log,
                                            const veltrace::SearchProgress& progress) {
    return query_ ? veltrace::filterMessages(log, *query_, progress)
                  : veltrace::filterMessages(log, *matcher_, progress);
}

std::vector<std::uint32_t> ListFilter::keptFrom(const veltrace::LogIndex& log, std::size_t first) {
    return query_ ? veltrace::filterMessagesFrom(log, *query_, first)
                  : veltrace::filterMessagesFrom(log, *matcher_, first);
}
