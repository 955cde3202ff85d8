/*
 * Turns call number k of a CallTable into its row's texts, in the order of kCallColumns, taking
 * times and names from the table and spans from the call's places.
 */
#include "log/calls/call_fields.h"

#include "log/statistics/time_delta.h"

namespace veltrace {

namespace {

// A span that cannot be computed becomes an empty field; a known one goes through formatSeconds.
std::string seconds(std::optional<std::int64_t> milliseconds) {
    return milliseconds ? formatSeconds(*milliseconds) : std::string();
}

}  // namespace

std::array<std::string, kCallColumns.size()> callFields(const CallTable& table, std::size_t k) {
    const Call& call = table.calls()[k];
    // Call and message numbers count from 1 here. first and last are widened to 64 bits before
    // adding 1, so the largest 32-bit message number does not wrap.
    return {std::to_string(k + 1),
            std::to_string(std::uint64_t{call.first} + 1),
            std::to_string(std::uint64_t{call.last} + 1),
            std::to_string(call.messages),
            table.timeText(k, CallTime::Start),
            table.timeText(k, CallTime::Answer),
            table.timeText(k, CallTime::End),
            seconds(answerMilliseconds(call)),
            seconds(talkMilliseconds(call)),
            seconds(durationMilliseconds(call)),
            std::string(table.setupFrom(call)),
            std::string(table.tei(call)),
            std::to_string(call.callReference),
            std::string(table.calling(call)),
            std::string(table.called(call)),
            std::string(callStateName(callState(call))),
            std::string(table.causeNumber(call)),
            std::string(table.causeText(call)),
            std::string(table.clearedBy(call))};
}

}  // namespace veltrace
