#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "log/calls/call_table.h"
#include "log/calls/message_call_facts.h"

namespace veltrace {

// Answers whether a message belongs to one of a range of calls of a table, for the query term
// call:N..M. A key is open in one call at a time, so a message belongs to call N when its key
// (read from its lines with the table's key expression) is call N's and its number lies within
// call N's first and last messages. The table must outlive it and stay as it is meanwhile.
class CallMembership {
public:
    explicit CallMembership(const CallTable& table);

    // calls firstCall to lastCall, numbered from 1; bytes: the message's from its marker line to
    // the next marker line, or to the text's end.
    bool holds(std::uint64_t firstCall, std::uint64_t lastCall, MessageNumber message,
               std::string_view bytes);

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
    const Range& range(std::uint64_t firstCall, std::uint64_t lastCall);

    const CallTable& table_;
    CallFactsReader reader_;
    MessageCallFacts facts_;
    std::map<std::pair<std::uint64_t, std::uint64_t>, Range> ranges_;
};

}  // namespace veltrace
