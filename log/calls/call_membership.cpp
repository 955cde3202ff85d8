#include "log/calls/call_membership.h"

#include <algorithm>

namespace veltrace {

CallMembership::CallMembership(const CallTable& table)
    : table_(table), reader_(*table.patterns()) {}

const CallMembership::Range& CallMembership::range(std::uint64_t firstCall,
                                                   std::uint64_t lastCall) {
    const auto [found, added] = ranges_.try_emplace({firstCall, lastCall});
    Range& range = found->second;
    if (!added) {
        return range;
    }
    const std::vector<Call>& calls = table_.calls();
    const std::size_t begin = std::max<std::uint64_t>(firstCall, 1) - 1;
    const std::size_t end = std::min<std::uint64_t>(lastCall, calls.size());
    if (begin >= end) {
        return range;
    }
    range.first = calls[begin].first;
    for (std::size_t k = begin; k < end; ++k) {
        range.spans.push_back({calls[k].callReference, calls[k].first, calls[k].last});
        range.last = std::max(range.last, calls[k].last);
    }
    std::sort(range.spans.begin(), range.spans.end());
    return range;
}

bool CallMembership::holds(std::uint64_t firstCall, std::uint64_t lastCall, MessageNumber message,
                           std::string_view bytes) {
    const Range& calls = range(firstCall, lastCall);
    if (calls.spans.empty() || message.value < calls.first || message.value > calls.last) {
        return false;
    }
    reader_.read(std::nullopt, bytes, facts_);
    if (!facts_.key) {
        return false;
    }
    const auto m = static_cast<std::uint32_t>(message.value);
    // The call of this key that began last at or before the message.
    const auto after =
        std::upper_bound(calls.spans.begin(), calls.spans.end(), Span{*facts_.key, m, UINT32_MAX});
    if (after == calls.spans.begin()) {
        return false;
    }
    const Span& span = *(after - 1);
    return span.key == *facts_.key && span.first <= m && m <= span.last;
}

}  // namespace veltrace
