/*
 * Tallies a chosen set of calls from a call table and turns the tally into one line of text.
 * summarizeCalls passes each call number to CallSummary::add, which sorts the call by callState,
 * sums its known answer time and groups the calls not completed by their cause. callSummaryText
 * reads only the finished CallSummary, so the two steps share nothing but that value.
 */
#include "calls/call_summary.h"

#include <algorithm>
#include <cstdio>

#include "log/statistics/time_delta.h"

namespace veltrace {

void CallSummary::add(const CallTable& table, std::size_t call) {
    const Call& counted = table.calls()[call];
    ++calls;
    const CallState state = callState(counted);
    answered += counted.answered ? 1 : 0;
    completed += state == CallState::Completed ? 1 : 0;
    rejected += state == CallState::Rejected ? 1 : 0;
    cancelled += state == CallState::Cancelled ? 1 : 0;
    if (const auto answer = answerMilliseconds(counted)) {
        ++answerTimes;
        answerTotal += *answer;
        // The first known answer time replaces the starting 0 instead of being compared with it;
        // each later one keeps the larger of the two.
        longestAnswer = answerTimes == 1 ? *answer : std::max(longestAnswer, *answer);
    }
    // A call in any state but Completed is counted under a cause. A number "17" with text "user
    // busy" makes the key "17 user busy". A call with no cause number goes under the empty key,
    // which callSummaryText shows as "no cause".
    if (state != CallState::Completed) {
        std::string cause(table.causeNumber(counted));
        if (!cause.empty()) {
            cause += ' ';
            cause += table.causeText(counted);
        }
        ++causes[cause];
    }
}

CallSummary summarizeCalls(const CallTable& table, const std::vector<std::uint32_t>& calls) {
    CallSummary summary;
    for (const std::uint32_t call : calls) {
        summary.add(table, call);
    }
    return summary;
}

std::string callSummaryText(const CallSummary& summary) {
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + ' ' + (n == 1 ? one : many);
    };
    std::string text = count(summary.calls, "call", "calls") + ", " +
                       std::to_string(summary.answered) + " answered";
    // With no calls the percentage is left out, so nothing is divided by zero.
    if (summary.calls > 0) {
        char ratio[32];
        std::snprintf(
            ratio, sizeof ratio, " (%.1f %%)",
            100.0 * static_cast<double>(summary.answered) / static_cast<double>(summary.calls));
        text += ratio;
    }
    text += ", " + std::to_string(summary.completed) + " completed, " +
            std::to_string(summary.rejected) + " rejected, " + std::to_string(summary.cancelled) +
            " cancelled";
    if (summary.answerTimes > 0) {
        // Integer division drops the remainder: a total of 8080 over 2 known times gives 4040.
        const auto mean = summary.answerTotal / static_cast<std::int64_t>(summary.answerTimes);
        text += "; answer time mean " + formatSeconds(mean) + " s, longest " +
                formatSeconds(summary.longestAnswer) + " s";
    }
    if (!summary.causes.empty()) {
        text += "; not completed:";
        const char* separator = " ";
        // causes is a std::map, so causes come out in ascending key order, with the empty key (no
        // cause) first.
        for (const auto& [cause, calls] : summary.causes) {
            text += separator + (cause.empty() ? std::string("no cause") : cause) + " (" +
                    std::to_string(calls) + ')';
            separator = ", ";
        }
    }
    return text;
}

}  // namespace veltrace
