/*
 * Writes small logs in the trace export layout, loads them into a CallTable and compares each
 * call, flattened by callFields into one '|'-joined row, with the expected text. messageText and
 * logText build each record from a Message (record header, summary row, LAPD and Q.931 headers,
 * CallRef line, decoded lines), and loadedCalls feeds the written file through LoadCalls while
 * LogIndex::load scans it. Fixed cases pin each call state and edge case, and random logs are
 * checked against referenceCalls, a plain restatement of the rules. The random logs are loaded in
 * varied block sizes, counted in two parts on a growing file, and searched with call:N queries.
 * Further tests cover which calls an extension reports as changed, and how CallRules are read from
 * JSON or refused.
 */
#include "log/calls/call_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "log/calls/call_fields.h"
#include "log/calls/call_membership.h"
#include "log/calls/load_calls.h"
#include "log/search/query.h"
#include "log/search/query_evaluator.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

// One message of a log written for a test.
struct Message {
    std::string time;
    std::string from = "TE";
    std::string m3;                      // the layer 3 message; empty: a layer 2 frame
    std::optional<std::string> callRef;  // the octets of its CallRef line
    std::vector<std::string> lines;      // more decoded lines, after the CallRef line
    std::string tei = "64";
    bool noRow = false;  // its summary line is empty
};

// Builds record number from message. The summary row carries time, side, TEI and either 'I  Q.931'
// with the layer 3 name or 'RR' for a layer 2 frame. The Q.931 header and CallRef line follow only
// when callRef is set, so a message without one has no key. The empty line at the end closes the
// record.
std::string messageText(const Message& message, std::size_t number) {
    std::string text = "=BITM=== Record " + std::to_string(number) + " ===\r\n";
    text += "          Frame " + std::to_string(number) + "\r\n";
    if (!message.noRow) {
        text += " " + message.time + "  " + message.from + "  " + message.tei + "  0  8  LAPD  " +
                (message.m3.empty() ? std::string("RR") : "I  Q.931  " + message.m3) + "  ok";
    }
    // The LAPD header is always written, and the CallRef line comes after it; a CallRef line above
    // it is not read, as the last fixed case shows.
    text += "\r\nLAPD      Q.921 data link (=command)\r\n  SAPI    | 0\r\n";
    if (message.callRef) {
        text += "Q.931     DSS1 call control (=ETS 300 102)  " + message.m3 + "\r\n";
        text += "  CallRef | " + *message.callRef + "      value\r\n";
    }
    for (const std::string& line : message.lines) {
        text += line + "\r\n";
    }
    return text + "\r\n";
}

// Records are numbered from 1, so record n is message n - 1 in the zero-based numbers the
// membership search reports.
std::string logText(const std::vector<Message>& messages) {
    std::string text = "K1205 trace export\r\n\r\n";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        text += messageText(messages[i], i + 1);
    }
    return text;
}

// An empty field shows as two bars side by side. The column order is that of the CLI heading:
// call, first, last, messages, start, answer, end, answer_s, talk_s, duration_s, setup_from, tei,
// callref, calling, called, state, cause, cause_text, cleared_by.
std::vector<std::string> rowsOf(const CallTable& table) {
    std::vector<std::string> rows;
    for (std::size_t k = 0; k < table.size(); ++k) {
        std::string row;
        for (const std::string& field : callFields(table, k)) {
            row += (row.empty() ? "" : "|") + field;
        }
        rows.push_back(row);
    }
    return rows;
}

// The calls of the log at path, counted as it is loaded in blocks of blockSize bytes.
std::vector<std::string> loadedCalls(const std::string& path, std::size_t blockSize,
                                     const CallRules& rules = {}) {
    // LoadCalls fills the table as a consumer of the scan, so a small blockSize makes records fall
    // across block edges; finish then gets the loaded index.
    CallTable table(rules);
    LoadCalls load(table);
    ScanOptions options;
    options.consumer = &load;
    options.blockSize = blockSize;
    load.finish(LogIndex::load(path, {}, {}, options));
    return rowsOf(table);
}

// The default CallRef '01 01' gives key 1 with the flag bit clear. The digit lines sit at indices
// 1 and 3, where referenceCalls reads them after the 12-character prefix '  Digits  | '.
Message setup(std::string time, std::string from = "TE", std::string ref = "01 01") {
    return {std::move(time),
            std::move(from),
            "SETUP",
            std::move(ref),
            {"  Calling party number (RL)  IE 6C  length 6", "  Digits  | 4711",
             "  Called party number (RL)  IE 70  length 11", "  Digits  | 0301234567",
             "  High layer compatibility (RL)  IE 7D  length 2"}};
}

// The default '01 81' is value 1 with the high bit set, so an event from the other side joins the
// call opened by setup's '01 01'.
Message event(std::string time, std::string from, std::string m3, std::string ref = "01 81",
              std::vector<std::string> lines = {}) {
    return {std::move(time), std::move(from), std::move(m3), std::move(ref), std::move(lines)};
}

// The number and the text inside '(=...)' become the cause and cause_text columns of the call.
const std::vector<std::string> kBusy = {"1001 0001 | ext 1, cause 17 (=user busy)"};
const std::vector<std::string> kNormal = {"1001 0000 | ext 1, cause 16 (=normal call clearing)"};

TEST(CallTable, GroupsMessagesByTheCallRules) {
    // In the midnight case, 23:59:58.000 to 00:00:01.500 is read as the next day, giving answer_s
    // 3.500. The later 00:00:01.000 steps back only 0.5 s and stays on that day, so talk_s is
    // 00:00:03.000 - 00:00:01.500 = 1.500.
    struct Case {
        const char* name;
        std::vector<Message> messages;
        // Expected rows in call order. In the two-octet case '02 01 05' reads as 1 * 256 + 5 =
        // 261, while '02 80 05' only sets the flag on value 5 and so joins call 1.
        std::vector<std::string> calls;
    };
    // The first case as a worked example: answer_s is 10:00:03.500 - 10:00:00.000 = 3.500. talk_s
    // runs from the answer to the first clearing message, 10.000 - 3.500 = 6.500, and duration_s
    // to the last timed message, 10.200. cleared_by is the side of that first DISCONNECT.
    const Case cases[] = {
        {"answered and cleared: completed",
         {setup("10:00:00.000"), event("10:00:01.000", "NT", "ALERTING"),
          event("10:00:03.500", "NT", "CONNECT"),
          event("10:00:10.000", "TE", "DISCONNECT", "01 01", kNormal),
          event("10:00:10.100", "NT", "RELEASE"), event("10:00:10.200", "TE", "RELEASE COMPLETE")},
         {"1|1|6|6|10:00:00.000|10:00:03.500|10:00:10.200|3.500|6.500|10.200|TE|64|1|4711|"
          "0301234567|completed|16|normal call clearing|TE"}},
        {"cleared unanswered by the other side: rejected",
         {setup("10:00:00.000"), event("10:00:00.804", "NT", "DISCONNECT", "01 81", kBusy),
          event("10:00:00.900", "TE", "RELEASE"), event("10:00:01.000", "NT", "RELEASE COMPLETE")},
         {"1|1|4|4|10:00:00.000||10:00:01.000|||1.000|TE|64|1|4711|0301234567|rejected|17|"
          "user busy|NT"}},
        {"cleared unanswered by the calling side: cancelled, still open",
         {setup("10:00:00.000", "NT"), event("10:00:01.000", "TE", "ALERTING"),
          event("10:00:02.000", "NT", "DISCONNECT")},
         {"1|1|3|3|10:00:00.000||10:00:02.000|||2.000|NT|64|1|4711|0301234567|cancelled|||NT"}},
        {"setup, ringing, in call",
         {setup("10:00:00.000", "TE", "01 01"), setup("10:00:01.000", "TE", "01 02"),
          event("10:00:02.000", "NT", "ALERTING", "01 82"), setup("10:00:03.000", "TE", "01 03"),
          event("10:00:04.000", "NT", "CONNECT", "01 83")},
         {"1|1|1|1|10:00:00.000||10:00:00.000|||0.000|TE|64|1|4711|0301234567|setup|||",
          "2|2|3|2|10:00:01.000||10:00:02.000|||1.000|TE|64|2|4711|0301234567|ringing|||",
          "3|4|5|2|10:00:03.000|10:00:04.000|10:00:04.000|1.000||1.000|TE|64|3|4711|0301234567|"
          "in call|||"}},
        {"a call that began before the log: unknown",
         {event("10:00:00.000", "NT", "FACILITY"),
          event("10:00:05.000", "TE", "DISCONNECT", "01 01", kNormal),
          event("10:00:06.000", "NT", "RELEASE COMPLETE")},
         {"1|1|3|3|10:00:00.000||10:00:06.000|||6.000||64|1|||unknown|16|normal call "
          "clearing|TE"}},
        {"a key used again after its end, and a start while its call is open",
         {setup("10:00:00.000"), event("10:00:01.000", "NT", "RELEASE COMPLETE"),
          setup("10:00:02.000"), setup("10:00:03.000"), event("10:00:04.000", "NT", "ALERTING")},
         {"1|1|2|2|10:00:00.000||10:00:01.000|||1.000|TE|64|1|4711|0301234567|rejected|||NT",
          "2|3|3|1|10:00:02.000||10:00:02.000|||0.000|TE|64|1|4711|0301234567|setup|||",
          "3|4|5|2|10:00:03.000||10:00:04.000|||1.000|TE|64|1|4711|0301234567|ringing|||"}},
        {"across midnight, and a small step back that is no new day",
         {setup("23:59:58.000"), event("00:00:01.500", "NT", "CONNECT"),
          event("00:00:01.000", "TE", "CONNECT ACK"), event("00:00:03.000", "TE", "DISCONNECT")},
         {"1|1|4|4|23:59:58.000|00:00:01.500|00:00:03.000|3.500|1.500|5.000|TE|64|1|4711|"
          "0301234567|completed|||TE"}},
        {"a message without a row joins its call with no event",
         {setup("10:00:00.000"), Message{"", "", "", "01 81", {}, "", true},
          event("10:00:02.000", "NT", "CONNECT")},
         {"1|1|3|3|10:00:00.000|10:00:02.000|10:00:02.000|2.000||2.000|TE|64|1|4711|0301234567|"
          "in call|||"}},
        {"the dummy call reference, no value octets, no key: no call",
         {event("10:00:00.000", "NT", "FACILITY", "00"), event("10:00:01.000", "NT", "SETUP", "01"),
          Message{"10:00:02.000", "NT", "INFORMATION"}},
         {}},
        {"both flags and two-octet references",
         {setup("10:00:00.000", "TE", "02 00 05"),
          event("10:00:01.000", "NT", "ALERTING", "02 80 05"),
          setup("10:00:02.000", "TE", "02 01 05"),
          event("10:00:03.000", "NT", "RELEASE COMPLETE", "02 00 05")},
         {"1|1|4|3|10:00:00.000||10:00:03.000|||3.000|TE|64|5|4711|0301234567|rejected|||NT",
          "2|3|3|1|10:00:02.000||10:00:02.000|||0.000|TE|64|261|4711|0301234567|setup|||"}},
        {"the TEI of the answer, the cause of a later clear, an end message without time",
         {[] {
              // The SETUP's TEI 127 gives way to the CONNECT's 64. The DISCONNECT at 2.000 sets
              // the clear time and side, and the cause comes from the later RELEASE. The
              // unreadable time 'xx' leaves the end at 10:00:03.000, so duration_s is 3.000.
              Message start = setup("10:00:00.000", "NT");
              start.tei = "127";
              return start;
          }(),
          event("10:00:01.000", "TE", "CONNECT"), event("10:00:02.000", "TE", "DISCONNECT"),
          event("10:00:03.000", "NT", "RELEASE", "01 01", kNormal),
          event("xx", "TE", "RELEASE COMPLETE")},
         {"1|1|5|5|10:00:00.000|10:00:01.000|10:00:03.000|1.000|1.000|3.000|NT|64|1|4711|"
          "0301234567|completed|16|normal call clearing|TE"}},
        {"a key line above the first layer header is not shown",
         {Message{"10:00:00.000", "TE", "SETUP", std::nullopt, {}}},
         {}},
    };
    // Every case overwrites the same file 'log'.
    testing::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = logText(c.messages);
        // Only the last case has one message and no calls, which singles it out here.
        if (c.calls.empty() && c.messages.size() == 1) {
            // The CallRef line stands before the first layer header, where no pane shows it.
            const std::size_t header = text.find("LAPD      Q.921");
            text.insert(header, "  CallRef | 01 01\r\n");
        }
        EXPECT_EQ(loadedCalls(dir.write("log", text), BlockPlan::kDefaultBlockSize), c.calls);
    }
}

// A message of a random log with what the plain reference below reads of it.
struct Generated {
    Message message;
    // The value the loader should key on: the call reference without the flag bit. It is absent
    // for the dummy reference '00' and for a message with no CallRef line.
    std::optional<std::uint64_t> key;
    // Millisecond of the day written in the summary row; absent when the message has no row.
    std::optional<std::uint32_t> ofDay;
    std::optional<std::pair<std::string, std::string>> cause;
};

// Milliseconds in a day.
constexpr std::int64_t kDay = 86'400'000;

// Formats a millisecond of the day as HH:MM:SS.mmm; for example 3'723'004 gives 01:02:03.004.
std::string clockText(std::uint32_t ofDay) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", ofDay / 3'600'000, ofDay / 60'000 % 60,
                  ofDay / 1000 % 60, ofDay % 1000);
    return text;
}

// Keys are drawn only from 1 to 4, so calls often reuse a key or overlap while one is still open.
std::vector<Generated> randomLog(std::mt19937& random, std::size_t count) {
    const char* const names[] = {"SETUP",      "ALERTING",        "CONNECT",
                                 "DISCONNECT", "RELEASE",         "RELEASE COMPLETE",
                                 "FACILITY",   "CALL PROCEEDING", ""};
    const std::pair<std::string, std::string> causes[] = {
        {"16", "normal call clearing"}, {"17", "user busy"}, {"31", "normal, unspecified"}};
    // A pass/fail draw that succeeds percent times in a hundred.
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    std::vector<Generated> log;
    std::int64_t clock = static_cast<std::int64_t>(random() % kDay);
    for (std::size_t i = 0; i < count; ++i) {
        Generated g;
        // Mostly small steps; now and then a long one forward, or a short one back.
        clock += chance(4)   ? static_cast<std::int64_t>(random() % (11 * 3'600'000))
                 : chance(5) ? -static_cast<std::int64_t>(random() % 2000)
                             : static_cast<std::int64_t>(random() % 3000);
        // Keeps clock % kDay from going negative after a step back near the start.
        clock = std::max<std::int64_t>(clock, 0);
        // The empty name makes a layer 2 frame, written as RR in the row.
        g.message.m3 = names[random() % std::size(names)];
        g.message.from = chance(50) ? "TE" : "NT";
        g.message.tei = std::to_string(64 + random() % 3);
        // A message without a row carries no time, so ofDay stays empty.
        if (chance(3)) {
            g.message.noRow = true;
        } else {
            g.ofDay = static_cast<std::uint32_t>(clock % kDay);
            g.message.time = clockText(*g.ofDay);
        }
        // 8% get the dummy reference without a key. 92% of the rest get one octet with value 1 to
        // 4 and a random flag, and the remainder get no CallRef line and no key.
        if (chance(8)) {
            g.message.callRef = "00";
        } else if (!chance(8)) {
            const unsigned value = 1 + random() % 4;
            char octets[16];
            std::snprintf(octets, sizeof octets, "01 %02X", value | (chance(50) ? 0x80 : 0));
            g.message.callRef = octets;
            g.key = value;
        }
        // The digits must stay at indices 1 and 3 for the reference, so the cause line is appended
        // after them.
        if (g.message.m3 == std::string("SETUP")) {
            g.message.lines = {"  Calling party number (RL)  IE 6C  length 4",
                               "  Digits  | " + std::to_string(random() % 10000),
                               "  Called party number (RL)  IE 70  length 4",
                               "  Digits  | " + std::to_string(random() % 10000)};
        }
        // A cause may land on any message; the reference takes it only from clearing messages.
        if (chance(40)) {
            g.cause = causes[random() % std::size(causes)];
            g.message.lines.push_back("1001 0000 | ext 1, cause " + g.cause->first +
                                      " (=" + g.cause->second + ")");
        }
        log.push_back(std::move(g));
    }
    return log;
}

// Sign and magnitude are written apart, so -500 gives '-0.500' and 10200 gives '10.200'.
std::string seconds(std::int64_t milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%03lld", milliseconds < 0 ? "-" : "",
                  static_cast<long long>(std::llabs(milliseconds) / 1000),
                  static_cast<long long>(std::llabs(milliseconds) % 1000));
    return text;
}

// The calls as the rules describe them, worked out plainly from what was written, and for each
// message the call it joined (0: none).
struct Reference {
    std::vector<std::string> rows;
    // callOf[i] is the 1-based call of message i, or 0.
    std::vector<std::size_t> callOf;
};

Reference referenceCalls(const std::vector<Generated>& log) {
    // first and last are zero-based message indices. teiRank is the rank of the message whose TEI
    // was taken.
    struct Call {
        std::size_t first = 0, last = 0, messages = 0;
        std::uint64_t key = 0;
        bool started = false, alerted = false, answered = false, cleared = false;
        std::optional<std::int64_t> start, answer, clear, end;
        std::string startText, answerText, endText, setupFrom, clearedBy, tei, calling, called;
        int teiRank = 0;
        std::optional<std::pair<std::string, std::string>> cause;
    };
    std::vector<Call> calls;
    // Maps each key to the latest call it opened; RELEASE COMPLETE removes the key.
    std::map<std::uint64_t, std::size_t> open;
    std::optional<std::uint32_t> previous;
    std::int64_t day = 0;
    Reference reference;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const Generated& g = log[i];
        reference.callOf.push_back(0);
        std::optional<std::int64_t> place;
        if (g.ofDay) {
            // A drop of more than half a day from the previous timed message means a new day. For
            // example, 86'398'000 followed by 1'500 drops by 86'396'500, so day becomes 1 and
            // place becomes 86'401'500.
            if (previous && *previous > *g.ofDay && *previous - *g.ofDay > kDay / 2) {
                ++day;
            }
            // previous moves with every timed message, keyed or not, so keyless messages still
            // carry the day forward.
            previous = g.ofDay;
            place = day * kDay + *g.ofDay;
        }
        if (!g.key) {
            continue;
        }
        // A message without a row has no name here, so it joins its call but brings no event.
        const std::string m3 = g.message.noRow ? "" : g.message.m3;
        const bool start = m3 == "SETUP";
        const bool clear = m3 == "DISCONNECT" || m3 == "RELEASE" || m3 == "RELEASE COMPLETE";
        // A SETUP always opens a new call even while its key is open. Any other message opens an
        // unknown call only when no open call holds the key.
        if (start || !open.contains(*g.key)) {
            Call opened;
            opened.first = i;
            opened.key = *g.key;
            opened.started = start;
            calls.push_back(opened);
            open[*g.key] = calls.size() - 1;
        }
        Call& call = calls[open[*g.key]];
        reference.callOf[i] = open[*g.key] + 1;
        call.last = i;
        ++call.messages;
        // start and end come from the first and last timed messages of the call.
        if (place) {
            if (!call.start) {
                call.start = place;
                call.startText = g.message.time;
            }
            call.end = place;
            call.endText = g.message.time;
        }
        // Ranks are CONNECT 3, SETUP 2 and the call's first message 1. The strict > keeps the
        // earliest message of the highest rank, and a row-less first message sets tei to empty
        // until a SETUP or CONNECT comes.
        const int rank = m3 == "CONNECT" ? 3 : start ? 2 : call.messages == 1 ? 1 : 0;
        if (rank > call.teiRank) {
            call.teiRank = rank;
            call.tei = g.message.noRow ? "" : g.message.tei;
        }
        // A SETUP is always the first message of its call, so these are set at most once.
        if (start) {
            call.setupFrom = g.message.from;
            call.calling = g.message.lines[1].substr(12);
            call.called = g.message.lines[3].substr(12);
        }
        call.alerted = call.alerted || m3 == "ALERTING";
        if (m3 == "CONNECT" && !call.answered) {
            call.answered = true;
            call.answer = place;
            call.answerText = g.message.time;
        }
        // The first clearing message fixes the clear time and side. The cause comes from the first
        // clearing message that has one.
        if (clear) {
            if (!call.cleared) {
                call.cleared = true;
                call.clearedBy = g.message.from;
                call.clear = place;
            }
            if (!call.cause) {
                call.cause = g.cause;
            }
        }
        if (m3 == "RELEASE COMPLETE") {
            open.erase(*g.key);
        }
    }
    for (std::size_t k = 0; k < calls.size(); ++k) {
        const Call& c = calls[k];
        // A span is empty when either end is missing; for example, talk_s is empty for a call
        // never answered.
        auto span = [](std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
            return a && b ? seconds(*b - *a) : std::string();
        };
        // Without a SETUP a call is unknown whatever else happened. A call cleared unanswered is
        // cancelled when the side that set it up cleared it, and rejected otherwise.
        const std::string state = !c.started   ? "unknown"
                                  : c.answered ? (c.cleared ? "completed" : "in call")
                                  : !c.cleared ? (c.alerted ? "ringing" : "setup")
                                  : c.clearedBy == c.setupFrom ? "cancelled"
                                                               : "rejected";
        reference.rows.push_back(std::to_string(k + 1) + "|" + std::to_string(c.first + 1) + "|" +
                                 std::to_string(c.last + 1) + "|" + std::to_string(c.messages) +
                                 "|" + c.startText + "|" + c.answerText + "|" + c.endText + "|" +
                                 span(c.start, c.answer) + "|" + span(c.answer, c.clear) + "|" +
                                 span(c.start, c.end) + "|" + c.setupFrom + "|" + c.tei + "|" +
                                 std::to_string(c.key) + "|" + c.calling + "|" + c.called + "|" +
                                 state + "|" + (c.cause ? c.cause->first : "") + "|" +
                                 (c.cause ? c.cause->second : "") + "|" + c.clearedBy);
    }
    return reference;
}

std::vector<Message> messagesOf(const std::vector<Generated>& log) {
    std::vector<Message> messages;
    for (const Generated& g : log) {
        messages.push_back(g.message);
    }
    return messages;
}

TEST(CallTable, AgreesWithAPlainReferenceOnRandomLogs) {
    testing::ScratchDir dir;
    // A fixed seed makes every round the same on each run.
    std::mt19937 random(1205);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<Generated> log = randomLog(random, 20 + random() % 200);
        const Reference reference = referenceCalls(log);
        const std::string text = logText(messagesOf(log));
        const std::string path = dir.write("log", text);
        // Every third round uses the default block; the others use 64 to 2063 bytes, so records
        // straddle block edges.
        const std::size_t blockSize =
            round % 3 == 0 ? BlockPlan::kDefaultBlockSize : 64 + random() % 2000;
        SCOPED_TRACE("blocks of " + std::to_string(blockSize));
        // ASSERT_EQ returns from the test on a mismatch, so the later checks never run on a table
        // already known to be wrong.
        ASSERT_EQ(loadedCalls(path, blockSize), reference.rows);

        // Grown from a part that ends at any line end, the table is the same.
        std::size_t cut = text.find('\n', random() % text.size());
        cut = cut == std::string::npos ? text.size() : cut + 1;
        dir.write("growing", text.substr(0, cut));
        // The table counts the prefix, the rest is appended, and extend() yields the new part for
        // the second countOn. Calls open at the cut must carry on into the same rows.
        LogIndex growing = LogIndex::load(dir.path() + "/growing");
        CallTable table;
        table.countOn(growing);
        std::ofstream(dir.path() + "/growing", std::ios::binary | std::ios::app)
            << text.substr(cut);
        table.countOn(growing, growing.extend());
        EXPECT_EQ(rowsOf(table), reference.rows);

        // call:N holds for the messages the reference put into call N.
        if (!reference.rows.empty()) {
            const std::size_t n = 1 + random() % reference.rows.size();
            QueryEvaluator evaluator(parseQuery("call:" + std::to_string(n)), true);
            CallMembership membership(table);
            // CallMembership answers the evaluator's call:N terms from the table counted on the
            // grown log.
            evaluator.setCallMembership(membership.answer());
            std::vector<std::size_t> found;
            evaluator.search(growing, MessageNumber(0), MessageNumber(growing.messageCount()),
                             [&](MessageNumber message) {
                                 found.push_back(message.value);
                                 return true;
                             });
            // The expected messages include row-less ones, since they still join their call.
            std::vector<std::size_t> expected;
            for (std::size_t m = 0; m < log.size(); ++m) {
                if (reference.callOf[m] == n) {
                    expected.push_back(m);
                }
            }
            EXPECT_EQ(found, expected) << "call:" << n;
        }
    }
}

TEST(CallTable, CountsOnOnlyTheCallsThatNewMessagesTouch) {
    testing::ScratchDir dir;
    // Call 1 (key 1) stays open, call 2 is closed by the RELEASE COMPLETE with '01 82', and the
    // three layer 2 frames have no key.
    const std::vector<Message> before = {setup("10:00:00.000", "TE", "01 01"),
                                         setup("10:00:01.000", "TE", "01 02"),
                                         event("10:00:02.000", "NT", "RELEASE COMPLETE", "01 82"),
                                         Message{"10:00:03.000", "NT", ""},
                                         Message{"10:00:03.500", "NT", ""},
                                         Message{"10:00:04.000", "TE", ""}};
    const std::string path = dir.write("log", logText(before));
    LogIndex log = LogIndex::load(path);
    CallTable table;
    table.countOn(log);
    // Changed calls are zero-based call indices.
    EXPECT_EQ(table.takeChangedCalls(), (std::vector<std::uint32_t>{0, 1}));

    // The record is numbered 7 because six records are already written; its default '01 81'
    // reaches the still open call 1.
    std::ofstream(path, std::ios::binary | std::ios::app)
        << messageText(event("10:00:05.000", "NT", "CONNECT"), 7);
    table.countOn(log, log.extend());
    // Only call index 0 is listed: call 2 was closed before the new message, and call 1 is not
    // repeated from the first count.
    EXPECT_EQ(table.takeChangedCalls(), (std::vector<std::uint32_t>{0}));
    // The row now runs from message 1 to 7 with 2 messages. answer_s is 5.000, and talk_s is empty
    // since nothing cleared the call.
    EXPECT_EQ(rowsOf(table)[0],
              "1|1|7|2|10:00:00.000|10:00:05.000|10:00:05.000|5.000||5.000|TE|64|1|4711|"
              "0301234567|in call|||");
}

TEST(CallRules, AreReadWholeOrRefusedWithTheReason) {
    CallRules changed;
    changed.startNames = {"SETUP", "EMERGENCY SETUP"};
    changed.causeExpression = R"(Cause (\d+): (.*))";
    // Changed rules survive a write to JSON and a read back unchanged.
    EXPECT_EQ(callRulesFromJson(callRulesToJson(changed)), changed);
    // A rule given with its default value, with the others left out, reads as the default rules.
    EXPECT_EQ(callRulesFromJson(R"({"end": ["RELEASE COMPLETE"]})"), CallRules{});

    // Each JSON must be refused with exactly this reason. The raw delimiter x is needed where the
    // text holds ')"'.
    const std::pair<const char*, const char*> refused[] = {
        {R"({"key": "CallRef (("})",
         "The call key expression is invalid: missing closing "
         "parenthesis at offset 10"},
        {R"({"key": "CallRef"})", "The call key expression needs a group in parentheses"},
        {R"x({"cause": "cause (\\d+)"})x", "The cause expression needs 2 groups in parentheses"},
        {R"({"number": 5})", "The call rule \"number\" is no text"},
        {R"({"clear": "RELEASE"})", "The call rule \"clear\" is no list of texts"},
        {R"([1, 2])", "The call rules are no JSON object"},
    };
    for (const auto& [json, reason] : refused) {
        try {
            callRulesFromJson(json);
            ADD_FAILURE() << json << " was taken";
        } catch (const InvalidCallRules& fault) {
            EXPECT_STREQ(fault.what(), reason);
        }
    }
    // The CallTable constructor checks the rules too, so a bad key expression fails there as well.
    EXPECT_THROW(CallTable(CallRules{.keyExpression = "[0-9"}), InvalidCallRules);
}

}  // namespace
}  // namespace veltrace
