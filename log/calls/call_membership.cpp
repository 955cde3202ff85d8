/*
 * Decides, for a query's call term, whether one message belongs to a call that the term selects.
 * range computes the selected calls once per distinct term and caches them in ranges_, as spans
 * sorted by key then first message, together with the lowest first and highest last message. holds
 * rejects messages outside that window before it reads anything. It then reads the message's key
 * from its bytes and binary-searches the spans for the call of that key that covers the message.
 */
#include "log/calls/call_membership.h"

#include <algorithm>
#include <charconv>

namespace veltrace {

namespace {

// Only text that is a whole unsigned decimal number gives a value; empty text, a sign, trailing
// characters or a number too big for 64 bits give nullopt.
std::optional<std::uint64_t> causeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

CallMembership::CallMembership(const CallTable& table)
    : table_(table), reader_(*table.patterns()) {}

QueryEvaluator::CallMembership CallMembership::answer() {
    return [this](const QueryNode& term, MessageNumber message, std::string_view bytes) {
        return holds(term, message, bytes);
    };
}

bool CallMembership::asks(const QueryNode& term, std::size_t k) const {
    const Call& call = table_.calls()[k];
    switch (term.values) {
        case FieldValues::CallState: {
            const auto state = static_cast<std::uint64_t>(callState(call));
            return state >= term.first && state <= term.last;
        }
        case FieldValues::CallCause: {
            const auto cause = causeNumber(table_.causeNumber(call));
            return cause && *cause >= term.first && *cause <= term.last;
        }
        case FieldValues::CallWaiting: {
            const auto wait = waitMilliseconds(call, table_.lastPlace());
            // The wait must be positive and greater than term.first; term.last plays no part here.
            return wait && *wait > 0 && static_cast<std::uint64_t>(*wait) > term.first;
        }
        default:
            // Call ranges compare call numbers counted from 1 with first..last.
            return k + 1 >= term.first && k + 1 <= term.last;
    }
}

const CallMembership::Range& CallMembership::range(const QueryNode& term) {
    // The cache key is the term's kind and bounds, so equal terms share one computed range.
    const auto [found, added] = ranges_.try_emplace({term.values, term.first, term.last});
    Range& range = found->second;
    if (!added) {
        return range;
    }
    const std::vector<Call>& calls = table_.calls();
    std::size_t begin = 0;
    std::size_t end = calls.size();
    if (term.values == FieldValues::Call) {
        // For call:N..M only indexes N-1 to M-1 are scanned, clamped to the table. For example,
        // call:3..5 on a table of 4 calls scans k = 2 and 3, and call:0..2 is treated as 1..2.
        begin = std::min<std::uint64_t>(std::max<std::uint64_t>(term.first, 1) - 1, end);
        end = std::min<std::uint64_t>(term.last, end);
    }
    // Starting first at the maximum lets the first matching call set the minimum. With no match
    // the spans stay empty, and holds returns false before comparing these bounds.
    range.first = UINT32_MAX;
    for (std::size_t k = begin; k < end; ++k) {
        if (asks(term, k)) {
            range.spans.push_back({calls[k].callReference, calls[k].first, calls[k].last});
            range.first = std::min(range.first, calls[k].first);
            range.last = std::max(range.last, calls[k].last);
        }
    }
    std::sort(range.spans.begin(), range.spans.end());
    return range;
}

bool CallMembership::holds(const QueryNode& term, MessageNumber message, std::string_view bytes) {
    const Range& calls = range(term);
    // The cheap window test comes before reading the message's key from its bytes.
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
    // That span may belong to a smaller key, or may have ended before m, so both are checked.
    return span.key == *facts_.key && span.first <= m && m <= span.last;
}

}  // namespace veltrace
