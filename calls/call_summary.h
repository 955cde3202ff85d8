#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "log/calls/call_table.h"

namespace veltrace {

// What a set of calls came to: how many were answered, completed, rejected and cancelled, how
// long an answer took, and why the calls that were not completed ended.
struct CallSummary {
    std::size_t calls = 0;
    std::size_t answered = 0;
    std::size_t completed = 0;
    std::size_t rejected = 0;
    std::size_t cancelled = 0;
    std::size_t answerTimes = 0;  // answered calls whose answer time is known
    std::int64_t answerTotal = 0;
    std::int64_t longestAnswer = 0;
    // By "number text" of the cause ("" for none): how many of the calls not completed had it.
    std::map<std::string, std::size_t> causes;

    void add(const CallTable& table, std::size_t call);
};

CallSummary summarizeCalls(const CallTable& table, const std::vector<std::uint32_t>& calls);

// One line: "3 calls, 2 answered (66.7 %), 2 completed, 1 rejected, 0 cancelled; answer time
// mean 4.040 s, longest 7.277 s; not completed: 17 user busy (1)".
std::string callSummaryText(const CallSummary& summary);

}  // namespace veltrace
