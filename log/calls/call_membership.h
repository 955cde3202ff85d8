#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "log/calls/call_table.h"
#include "log/calls/message_call_facts.h"
#include "log/search/query.h"
#include "log/search/query_evaluator.h"

namespace veltrace {

// Answers whether a message belongs to a call that a call term of a query asks for: one of a
// range of calls (call:N..M), a call in a state (call.state:rejected), one cleared with a cause
// (call.cause:17) or one that waited longer than so long for its first alert, answer or clear
// (call.unanswered_after:4). A key is open in one call at a time, so a message belongs to call N
// when its key (read from its lines with the table's key expression) is call N's and its number
// lies within call N's first and last messages. The table must outlive it and stay as it is
// meanwhile.
class CallMembership {
public:
    explicit CallMembership(const CallTable& table);

    // bytes: the message's from its marker line to the next marker line, or to the text's end.
    bool holds(const QueryNode& term, MessageNumber message, std::string_view bytes);

    // What QueryEvaluator::setCallMembership takes: this membership's answer.
    QueryEvaluator::CallMembership answer();

private:
    // The calls of a range by key, then by first message: key, first, last.
    struct Span {
        std::uint64_t key;
        std::uint32_t first;
        std::uint32_t last;
        auto operator<=>(const Span&) const = default;
    };
    struct Range {
        std::uint32_t first = 0;  // the range's first and last message
        std::uint32_t last = 0;
        std::vector<Span> spans;
    };
    const Range& range(const QueryNode& term);
    // Whether the term asks for call number k (from 0).
    bool asks(const QueryNode& term, std::size_t k) const;

    const CallTable& table_;
    CallFactsReader reader_;
    MessageCallFacts facts_;
    std::map<std::tuple<FieldValues, std::uint64_t, std::uint64_t>, Range> ranges_;
};

}  // namespace veltrace
