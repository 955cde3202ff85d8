#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/aligned_read_buffer.h"
#include "log/calls/call_table.h"
#include "log/index/log_index.h"
#include "log/problems/problem_rules.h"
#include "log/search/message_search.h"

namespace veltrace {

class QueryEvaluator;

// What one rule found in a log: the numbers of the messages it holds for, from 0, ascending,
// 4 bytes each.
struct ProblemCount {
    ProblemRule rule;
    std::vector<std::uint32_t> messages;
};

// Every enabled rule of a list counted over a log, in the rules' order. A log is read once for
// all rules, in blocks of whole messages, and counted on as it grows. A rule that asks only for
// fields of the rows is answered from the message's summary line; one that asks for text or for
// the calls, from the message's lines. Call terms are answered from a call table counted over
// the same log. Not for use from two threads at once.
class ProblemTable {
public:
    // Fails with InvalidProblemRules for a rule that is not valid.
    explicit ProblemTable(const std::vector<ProblemRule>& rules);
    ~ProblemTable();
    ProblemTable(const ProblemTable&) = delete;
    ProblemTable& operator=(const ProblemTable&) = delete;

    const std::vector<ProblemCount>& problems() const { return problems_; }
    // Whether a rule asks for the calls: without a call table its call terms hold for none.
    bool needsCalls() const;

    // Counts the log's messages from the first one not counted for good: all of them at first,
    // then what came as the log grew. changed is the first message that may differ from when it
    // was counted (as LogIndex::extend tells it); from an earlier one than counted for good,
    // all is counted again. calls must have been counted over the same log, as far. The last
    // messages of the log, and for the rules that ask for calls the messages from the first
    // call that may still change on, are counted again at the next call. Fails with
    // SearchCancelled and FileChanged.
    void countOn(const LogIndex& log, const CallTable& calls,
                 MessageNumber changed = MessageNumber(SIZE_MAX),
                 const SearchProgress& progress = {});

    // The messages counted for good for the rules without call terms.
    std::size_t settledMessages() const { return settled_; }

private:
    struct Counter;

    // Where the first call that later messages may still change begins, at most end.
    static std::size_t firstChangingCall(const CallTable& calls, std::size_t end);
    void count(const LogIndex& log, std::size_t from, const SearchProgress& progress);

    std::vector<ProblemCount> problems_;
    std::vector<std::unique_ptr<Counter>> counters_;  // by problem
    std::size_t settled_ = 0;
    std::size_t callsSettled_ = 0;  // the same for the rules with call terms
    AlignedReadBuffer bytes_;
};

}  // namespace veltrace
