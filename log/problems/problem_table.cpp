/*
 * Counts, for each enabled rule, the messages its query holds for, and keeps counting as the log
 * grows. Each rule has a Counter with its parsed query, its evaluator and a call membership
 * rebuilt from the call table. countOn chooses where each rule starts again, drops its results
 * from there, runs count once from the earliest start, and then moves the settled marks forward.
 * count reads the log in blocks of whole messages into bytes_ and tests each message against every
 * rule whose start it has reached.
 */
#include "log/problems/problem_table.h"

#include <algorithm>
#include <optional>

#include "log/calls/call_membership.h"
#include "log/search/query.h"
#include "log/search/query_evaluator.h"

namespace veltrace {

// One rule made ready to answer for messages.
struct ProblemTable::Counter {
    // evaluator and both flags are built from the member query, which is declared first and so is
    // initialized before them; reordering the fields would break this.
    explicit Counter(const Query& parsed)
        : query(parsed),
          evaluator(query, true),
          textual(query.hasTextTerm()),
          asksCalls(std::any_of(query.nodes.begin(), query.nodes.end(), [](const QueryNode& node) {
              // A single call node anywhere in the query makes the rule depend on the calls.
              return node.kind == QueryNode::Kind::Call;
          })) {}

    Query query;
    QueryEvaluator evaluator;
    bool textual;    // it reads the message's lines, not only its summary line
    bool asksCalls;  // its answers change as the calls do
    std::optional<CallMembership> membership;
    // Set by each countOn: callsSettled_ for rules with calls, settled_ for the others.
    std::size_t from = 0;  // the first message this pass counts for it
};

ProblemTable::ProblemTable(const std::vector<ProblemRule>& rules) {
    for (const ProblemRule& rule : rules) {
        // Disabled rules get neither a problem nor a counter, so both lists hold only enabled
        // rules, with the same index.
        if (!rule.enabled) {
            continue;
        }
        // An invalid rule throws InvalidProblemRules and stops the construction.
        checkProblemRule(rule);
        problems_.push_back({rule, {}});
        counters_.push_back(std::make_unique<Counter>(parseQuery(rule.condition)));
    }
}

ProblemTable::~ProblemTable() = default;

bool ProblemTable::needsCalls() const {
    return std::any_of(counters_.begin(), counters_.end(),
                       [](const auto& counter) { return counter->asksCalls; });
}

std::size_t ProblemTable::firstChangingCall(const CallTable& calls, std::size_t end) {
    // A call whose key is still open may yet be answered, cleared or given a cause; one that
    // never heard back waits on as the log's time goes on.
    for (std::size_t k = 0; k < calls.size(); ++k) {
        const Call& call = calls.calls()[k];
        // The calls are taken to be ordered by their first message; calls that start at end or
        // later are not looked at.
        if (call.first >= end) {
            break;
        }
        // Both an open call and a started call with no response can still change, so counting for
        // call rules must restart at its first message.
        if (calls.isOpen(k) || (call.started && call.responseAfter == Call::kNoResponse)) {
            return call.first;
        }
    }
    return end;
}

void ProblemTable::countOn(const LogIndex& log, const CallTable& calls, MessageNumber changed,
                           const SearchProgress& progress) {
    // The default SIZE_MAX never triggers this; a change before the settled part makes all
    // messages count again from 0.
    if (changed.value < settled_) {
        settled_ = 0;
        callsSettled_ = 0;
    }
    std::size_t from = SIZE_MAX;
    for (std::size_t k = 0; k < counters_.size(); ++k) {
        Counter& counter = *counters_[k];
        counter.from = counter.asksCalls ? callsSettled_ : settled_;
        from = std::min(from, counter.from);
        std::vector<std::uint32_t>& messages = problems_[k].messages;
        // The results are ascending, so lower_bound finds the first entry at from or later;
        // removing the rest keeps the recount from adding duplicates.
        messages.erase(std::lower_bound(messages.begin(), messages.end(), counter.from),
                       messages.end());
        if (counter.asksCalls) {
            // The membership is rebuilt from the current call table each time, and the evaluator
            // is given its answer.
            counter.evaluator.setCallMembership(counter.membership.emplace(calls).answer());
        }
    }
    const std::size_t total = log.messageCount();
    // With no enabled rules, from stays SIZE_MAX and nothing is read.
    if (from < total) {
        count(log, from, progress);
    }
    // The last kUnsettledMessages messages stay unsettled; min keeps small logs from underflowing,
    // e.g. a total of 3 settles 0.
    settled_ = total - std::min(total, CallTable::kUnsettledMessages);
    callsSettled_ = firstChangingCall(calls, settled_);
}

void ProblemTable::count(const LogIndex& log, std::size_t from, const SearchProgress& progress) {
    const std::size_t total = log.messageCount();
    std::uint64_t done = 0;
    for (std::size_t a = from; a < total;) {
        // b ends a run of whole messages of about kSearchBlockBytes, starting at a.
        const std::size_t b =
            wholeMessagesEnd(log, MessageNumber(a), MessageNumber(total), kSearchBlockBytes).value;
        const std::uint64_t offset = log.markerOffset(MessageNumber(a)).value;
        const auto size = static_cast<std::size_t>(
            messagesBytesEnd(log, MessageNumber(a), MessageNumber(b)).value - offset);
        char* const bytes = bytes_.place(offset, size);
        log.readRange(ByteOffset(offset), bytes, size);
        const std::string_view text(bytes, size);
        done += size;
        // The total given is at least done, so progress never goes past 100%. A false answer
        // cancels the count.
        if (progress && !progress(done, std::max(done, log.textEnd().value))) {
            throw SearchCancelled();
        }
        // Each part of the block, cut at the block's end: what the index tells of a message's
        // end may reach beyond the bytes read when the file changed meanwhile.
        auto part = [&](std::uint64_t start, std::uint64_t end) {
            const std::size_t first = std::min<std::size_t>(start - offset, size);
            return text.substr(first, std::min<std::size_t>(end - offset, size) - first);
        };
        for (std::size_t m = a; m < b; ++m) {
            const MessageNumber number(m);
            const std::string_view message = part(log.markerOffset(number).value,
                                                  messagesBytesEnd(log, number, number + 1).value);
            std::string_view summary;
            // A message without a summary line is tested against an empty summary.
            if (log.hasSummaryLine(number)) {
                const MessageRecord record = log.record(number);
                summary = part(record.summaryOffset, record.summaryOffset + record.summaryLength);
            }
            for (std::size_t k = 0; k < counters_.size(); ++k) {
                Counter& counter = *counters_[k];
                // Messages before this rule's start still count for it from the last pass.
                if (m < counter.from) {
                    continue;
                }
                // Rules that read text get the whole message's bytes; the others get the summary
                // row only.
                const bool holds = counter.textual
                                       ? counter.evaluator.holdsForMessage(log, number, message)
                                       : counter.evaluator.holdsForRow(log, number, summary);
                if (holds) {
                    // m grows and older entries at from or later were removed, so the list stays
                    // ascending.
                    problems_[k].messages.push_back(static_cast<std::uint32_t>(m));
                }
            }
        }
        a = b;
    }
}

}  // namespace veltrace
