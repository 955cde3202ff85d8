/*
 * Reads the facts that grouping into calls needs from one message's summary line and bytes.
 * CallFactsReader::read first takes the time, sender, TEI and events from the summary fields, then
 * collects the content lines that the panes show. Only when a call reference is found among those
 * lines does it read the party numbers of a start message and the first cause of a clear message.
 * CallPatterns compiles the rules' three expressions once; each reader holds its own matchers over
 * them and reuses its line list and the caller's MessageCallFacts strings from message to message.
 */
#include "log/calls/message_call_facts.h"

#include <algorithm>

#include "common/line_scanner.h"
#include "common/text_ops.h"
#include "log/index/message_panes.h"
#include "log/search/text_matcher.h"
#include "log/statistics/log_statistics.h"

namespace veltrace {

namespace {

// Compares byte by byte after foldLatin1, so the lengths must be equal; "SETUP" and "Setup"
// compare equal.
bool sameWithoutCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldLatin1(static_cast<unsigned char>(x)) ==
                      foldLatin1(static_cast<unsigned char>(y));
           });
}

bool named(std::string_view value, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return sameWithoutCase(value, name); });
}

// A name may stand in several lists, so several bits can be set at once; a name in no list gives
// 0.
std::uint8_t eventsOf(std::string_view message, const CallRules& rules) {
    std::uint8_t events = 0;
    const std::pair<const std::vector<std::string>*, CallEvent> kinds[] = {
        {&rules.startNames, kCallStart},
        {&rules.alertNames, kCallAlert},
        {&rules.answerNames, kCallAnswer},
        {&rules.clearNames, kCallClear},
        {&rules.endNames, kCallEnd}};
    for (const auto& [names, event] : kinds) {
        if (named(message, *names)) {
            events |= event;
        }
    }
    return events;
}

// The value of one hex digit in either case; -1 for any other character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

// The three expressions are compiled in member order before checkCallRules runs, so an invalid
// expression fails first, naming its role.
CallPatterns::CallPatterns(CallRules given)
    : rules(std::move(given)),
      key(rules.keyExpression, "call key expression"),
      number(rules.numberExpression, "number expression"),
      cause(rules.causeExpression, "cause expression") {
    checkCallRules(rules);
}

// For example, "02 81 2A": 02 gives length 2, 81 loses its top bit to become 01, and the value is
// 0x012A. Spaces and tabs between octets are skipped.
std::optional<std::uint64_t> callReferenceValue(std::string_view octets) {
    int length = -1;
    int taken = 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0;;) {
        while (i < octets.size() && (octets[i] == ' ' || octets[i] == '\t')) {
            ++i;
        }
        // Reading stops at the text's end or at the first pair that is not two hex digits.
        if (i + 2 > octets.size() || hexDigit(octets[i]) < 0 || hexDigit(octets[i + 1]) < 0) {
            break;
        }
        int octet = hexDigit(octets[i]) * 16 + hexDigit(octets[i + 1]);
        i += 2;
        if (length < 0) {
            length = octet & 0x0F;
            continue;
        }
        // Octets beyond the announced length are ignored.
        if (taken == length) {
            break;
        }
        if (taken == 0) {
            octet &= 0x7F;
        }
        value = (value << 8) | static_cast<std::uint64_t>(octet);
        ++taken;
    }
    // Length 0, or a length octet with nothing after it ("01"), gives none; a value with fewer
    // octets than its length is kept as read.
    if (length <= 0 || taken == 0) {
        return std::nullopt;
    }
    return value;
}

CallFactsReader::CallFactsReader(const CallPatterns& patterns)
    : patterns_(patterns), key_(patterns.key), number_(patterns.number), cause_(patterns.cause) {}

void CallFactsReader::read(std::optional<std::string_view> summaryLine, std::string_view message,
                           MessageCallFacts& out) {
    // Every field is reset because out is reused; a message without a summary line keeps no time,
    // sender, TEI or events.
    out.key.reset();
    out.events = 0;
    out.timeOfDay.reset();
    out.time.clear();
    out.from.clear();
    out.tei.clear();
    out.calling.clear();
    out.called.clear();
    out.hasCause = false;
    out.causeNumber.clear();
    out.causeText.clear();
    if (summaryLine) {
        takeSummaryFields(*summaryLine, fields_);
        out.time = textTrim(fields_[RowField::Time]);
        out.from = textTrim(fields_[RowField::From]);
        out.tei = textTrim(fields_[RowField::Tei]);
        out.timeOfDay = timeOfDay(out.time);
        out.events = eventsOf(textTrim(fields_[RowField::Message3]), patterns_.rules);
    }

    // The content lines run from three below the marker line to two above the next marker.
    shown_.clear();
    const char* const end = message.data() + message.size();
    std::size_t lineNumber = 0;
    bool layered = false;
    for (const char* p = message.data(); p < end; ++lineNumber) {
        const char* lineEnd = findLineEndOrNul(p, end);
        const std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
        // CR LF is stepped over as one line end; any other end is stepped over as one byte.
        p = lineEnd < end && *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n'
                ? lineEnd + 2
                : lineEnd + 1;
        if (lineNumber < 3 || p >= end) {
            continue;  // the line above the next marker (the last one here) is not content
        }
        // Where a layer header comes, the panes show nothing of the lines before it.
        if (!layered && isLayerHeaderLine(line)) {
            layered = true;
            shown_.clear();
        }
        shown_.push_back(line);
    }

    readKey(out);
    // Without a key the message belongs to no call, so its numbers and cause are not read.
    if (!out.key) {
        return;
    }
    if ((out.events & kCallStart) != 0) {
        readNumber(patterns_.rules.callingText, out.calling);
        readNumber(patterns_.rules.calledText, out.called);
    }
    if ((out.events & kCallClear) != 0) {
        // Only the first line that the cause expression matches is used: group 1 is the number,
        // group 2 the text, each empty when absent.
        for (const std::string_view line : shown_) {
            if (cause_.match(line)) {
                out.hasCause = true;
                out.causeNumber = cause_.group(1);
                out.causeText = cause_.group(2);
                break;
            }
        }
    }
}

void CallFactsReader::readKey(MessageCallFacts& out) {
    if (shown_.empty()) {
        return;
    }
    // The shown lines lie in one run of the message's bytes: the text that every key line holds
    // is looked for in all of them at once, and only a line that holds it is matched.
    const std::string& required = patterns_.key.required();
    // All shown lines view the same message buffer, so the run from the first line's start to the
    // last line's end is contiguous.
    const char* const begin = shown_.front().data();
    const std::string_view shown(
        begin, static_cast<std::size_t>(shown_.back().data() + shown_.back().size() - begin));
    for (auto line = shown_.begin(); line != shown_.end(); ++line) {
        if (!required.empty()) {
            const std::size_t at =
                shown.find(required, static_cast<std::size_t>(line->data() - begin));
            if (at == std::string_view::npos) {
                return;
            }
            line = std::prev(std::upper_bound(
                line, shown_.end(), begin + at,
                [](const char* place, std::string_view l) { return place < l.data(); }));
        }
        if (key_.match(*line)) {
            // If group 1 is not a valid call reference, out.key stays none and later lines are not
            // tried.
            out.key = callReferenceValue(key_.group(1));
            return;
        }
    }
}

void CallFactsReader::readNumber(std::string_view partyText, std::string& out) {
    const std::string& element = patterns_.rules.elementText;
    // The party is announced by the first shown line containing partyText; its number is searched
    // for only on the lines after it.
    const auto announced = std::find_if(shown_.begin(), shown_.end(), [&](std::string_view line) {
        return line.find(partyText) != std::string_view::npos;
    });
    if (announced == shown_.end()) {
        return;
    }
    for (auto line = announced + 1; line != shown_.end(); ++line) {
        // A line holding elementText before any number is found ends the search, leaving out
        // empty.
        if (line->find(element) != std::string_view::npos) {
            return;
        }
        // Group 1 of the first matching line becomes the number.
        if (number_.match(*line)) {
            out = number_.group(1);
            return;
        }
    }
}

}  // namespace veltrace
