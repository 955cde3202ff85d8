#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/calls/call_rules.h"
#include "log/calls/capture_expression.h"
#include "log/row/row_fields.h"

namespace veltrace {

// What a message's layer 3 message field says of its call, one bit each.
enum CallEvent : std::uint8_t {
    kCallStart = 1,
    kCallAlert = 2,
    kCallAnswer = 4,
    kCallClear = 8,
    kCallEnd = 16,
};

// The call rules made ready for matching, shared by every thread that reads messages.
struct CallPatterns {
    explicit CallPatterns(CallRules rules);

    CallRules rules;
    CaptureExpression key;
    CaptureExpression number;
    CaptureExpression cause;
};

// Of one message, all that grouping it into a call needs. Kept from message to message, so
// that its texts are reused rather than allocated again.
struct MessageCallFacts {
    std::optional<std::uint64_t> key;  // the call reference's value, flag cleared
    std::uint8_t events = 0;
    std::optional<std::uint32_t> timeOfDay;  // milliseconds since midnight
    // The summary row's fields, trimmed.
    std::string time;
    std::string from;
    std::string tei;
    // Only of a start message: the parties' numbers.
    std::string calling;
    std::string called;
    // Only of a clear message: its first cause.
    bool hasCause = false;
    std::string causeNumber;
    std::string causeText;
};

// The value of a Q.931 call reference given as hex octets ("01 81"): the low four bits of the
// first octet are the length, the octets after it the value, whose top bit (the flag) is
// cleared. None for the dummy call reference (length 0) or when no value octet follows.
std::optional<std::uint64_t> callReferenceValue(std::string_view octets);

// Reads messages' facts on one thread.
class CallFactsReader {
public:
    explicit CallFactsReader(const CallPatterns& patterns);

    // summaryLine: none when the message has no summary line. message: its bytes from its
    // marker line up to the next marker line, or to the text's end for the last message.
    void read(std::optional<std::string_view> summaryLine, std::string_view message,
              MessageCallFacts& out);

private:
    // The call reference of the first shown line that the key expression matches.
    void readKey(MessageCallFacts& out);
    // The digits of the party that partyText announces, into out (empty when absent).
    void readNumber(std::string_view partyText, std::string& out);

    const CallPatterns& patterns_;
    CaptureMatcher key_;
    CaptureMatcher number_;
    CaptureMatcher cause_;
    SummaryFields fields_;
    std::vector<std::string_view> shown_;  // the lines the message's panes show
};

}  // namespace veltrace
