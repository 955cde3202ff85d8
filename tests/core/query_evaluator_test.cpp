#include "log/search/query_evaluator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/text_ops.h"
#include "log/index/message_panes.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

// A query as the test builds it: rendered to text for the parser, and answered by the plain
// reference below for each message on its own.
struct Term {
    enum Kind { And, Or, Not, Word, Expression, Field, Time, Range, Marked } kind = And;
    std::vector<Term> operands;
    std::string text;  // Word, Expression: the pattern; Field: the value; Time: the low bound
    std::string high;
    std::string name;  // Field: the field's name
    bool prefix = false;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

Term makeTerm(Term::Kind kind, std::string text = {}, std::vector<Term> operands = {}) {
    Term term;
    term.kind = kind;
    term.text = std::move(text);
    term.operands = std::move(operands);
    return term;
}

// What the reference knows of one message.
struct Message {
    std::size_t number;
    std::vector<std::string> lines;  // the searched text: summary line and pane lines
    bool hasRow;
    std::map<std::string, std::string> fields;  // by the name a query gives them, trimmed
    // Milliseconds from the midnight before the log's first day, counted on in log order: a
    // time more than 12 hours earlier than the one before starts a day. None without a time.
    std::optional<std::int64_t> at;
};

// A-Z and the Latin-1 capitals (not the multiplication sign) as small letters.
constexpr std::int64_t kDay = 86'400'000;

// Milliseconds since midnight of a time "hh:mm:ss[.fff]" that the log writes; none otherwise.
std::optional<std::int64_t> referenceTimeOfDay(const std::string& time) {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int used = 0;
    if (time.size() < 8 ||
        std::sscanf(time.c_str(), "%2d:%2d:%2d%n", &hours, &minutes, &seconds, &used) != 3 ||
        used != 8 || hours > 23 || minutes > 59 || seconds > 59) {
        return std::nullopt;
    }
    std::int64_t milliseconds = ((hours * 60 + minutes) * 60 + seconds) * 1000;
    if (time.size() > 9 && time[8] == '.') {
        milliseconds += std::stoi((time.substr(9, 3) + "00").substr(0, 3));
    }
    return milliseconds;
}

// A bound of the test's queries, "[D/]hh[:mm[:ss[.f]]]": its day (-1: none), where its span
// starts in the day and how long it is.
struct ReferenceBound {
    std::int64_t day = -1;
    std::int64_t start = 0;
    std::int64_t length = 0;
};

ReferenceBound referenceBound(std::string text) {
    ReferenceBound bound;
    if (const auto slash = text.find('/'); slash != std::string::npos) {
        bound.day = std::stoi(text.substr(0, slash)) - 1;
        text = text.substr(slash + 1);
    }
    const std::int64_t units[] = {3'600'000, 60'000, 1000};
    std::size_t at = 0;
    for (const std::int64_t unit : units) {
        if (at >= text.size()) {
            break;
        }
        bound.start += std::stoi(text.substr(at, 2)) * unit;
        bound.length = unit;
        at += 3;
    }
    if (const auto dot = text.find('.'); dot != std::string::npos) {
        const std::string fraction = text.substr(dot + 1);
        bound.start += std::stoi((fraction + "00").substr(0, 3));
        bound.length = fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1;
    }
    return bound;
}

// Where the bound's span starts: on its day, or on the first day whose span ends at or after
// notBefore.
std::int64_t referenceStart(const ReferenceBound& bound, std::int64_t notBefore) {
    if (bound.day >= 0) {
        return bound.day * kDay + bound.start;
    }
    std::int64_t day = 0;
    while (day * kDay + bound.start + bound.length - 1 < notBefore) {
        ++day;
    }
    return day * kDay + bound.start;
}

std::string foldText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const bool capital =
            (code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7);
        out += static_cast<char>(capital ? code + 0x20 : code);
    }
    return out;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

bool startsWithDigit(std::string_view text) {
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

// The fields of a summary line as the list's row shows them, read the plain way. The line is
// cut front first into pieces, each ended by a double blank: the time (without the line's
// first character), the sender, the TEI when it starts with a digit, up to two numbers the row
// leaves out, then protocol and message of layers 2 to 5. Three blanks after a piece are
// dropped with it; text with no double blank after it is no field.
std::map<std::string, std::string> referenceFields(std::string_view rest) {
    std::map<std::string, std::string> fields;
    // The next piece, taken off with its double blank; none when it is shorter than shortest.
    auto piece = [&rest](std::size_t shortest) -> std::optional<std::string_view> {
        const std::size_t end = rest.find("  ");
        if (end == std::string_view::npos || end < shortest) {
            return std::nullopt;
        }
        const std::string_view text = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        return text;
    };
    auto dropThreeBlanks = [&rest] {
        if (rest.starts_with("   ")) {
            rest.remove_prefix(3);
        }
    };
    if (const auto time = piece(0)) {
        fields["time"] = trimmed(time->substr(std::min<std::size_t>(1, time->size())));
    }
    dropThreeBlanks();
    if (const auto from = piece(1)) {
        fields["from"] = trimmed(*from);
    }
    dropThreeBlanks();
    if (startsWithDigit(rest)) {
        if (const auto tei = piece(1)) {
            fields["tei"] = trimmed(*tei);
        }
    }
    dropThreeBlanks();
    for (int skipped = 0; skipped < 2 && startsWithDigit(rest); ++skipped) {
        // Without a double blank after it only the first digit goes.
        const std::size_t end = rest.find("  ");
        rest.remove_prefix(end == std::string_view::npos ? 1 : end + 2);
    }
    const std::string left = trimmed(rest);
    rest = left;
    if (const auto protocol = piece(1)) {
        fields["p2"] = trimmed(*protocol);
    }
    for (const char* name : {"m2", "p3", "m3", "p4", "m4", "p5", "m5"}) {
        dropThreeBlanks();
        if (const auto field = piece(0)) {
            fields[name] = trimmed(*field);
        }
    }
    return fields;
}

// Whether line holds text, or with expression matches it as an ECMAScript expression: the
// expressions the test makes mean the same there.
bool referenceFinds(const std::string& line, const std::string& text, bool expression,
                    bool matchCase) {
    if (expression) {
        const auto flags =
            matchCase ? std::regex::ECMAScript : std::regex::ECMAScript | std::regex::icase;
        return std::regex_search(line, std::regex(text, flags));
    }
    return matchCase ? line.find(text) != std::string::npos
                     : foldText(line).find(foldText(text)) != std::string::npos;
}

std::vector<std::string> namedFields(const std::string& name) {
    if (name == "proto") {
        return {"p2", "p3", "p4", "p5"};
    }
    if (name == "msg") {
        return {"m2", "m3", "m4", "m5"};
    }
    return {name};
}

// firstAt: the time of the log's first timed message.
bool referenceHolds(const Term& term, const Message& message, bool matchCase,
                    std::int64_t firstAt) {
    auto fieldText = [&](const std::string& name) {
        const auto field = message.fields.find(name);
        return field == message.fields.end() ? std::string() : foldText(field->second);
    };
    switch (term.kind) {
        case Term::And:
            for (const Term& operand : term.operands) {
                if (!referenceHolds(operand, message, matchCase, firstAt)) {
                    return false;
                }
            }
            return true;
        case Term::Or:
            for (const Term& operand : term.operands) {
                if (referenceHolds(operand, message, matchCase, firstAt)) {
                    return true;
                }
            }
            return false;
        case Term::Not:
            return !referenceHolds(term.operands.front(), message, matchCase, firstAt);
        case Term::Word:
        case Term::Expression:
            for (const std::string& line : message.lines) {
                if (referenceFinds(line, term.text, term.kind == Term::Expression, matchCase)) {
                    return true;
                }
            }
            return false;
        case Term::Field:
            if (!message.hasRow) {
                return false;
            }
            for (const std::string& name : namedFields(term.name)) {
                const std::string field = fieldText(name);
                const std::string value = foldText(term.text);
                if (term.prefix ? field.starts_with(value) : field == value) {
                    return true;
                }
            }
            return false;
        case Term::Time: {
            if (!message.at) {
                return false;
            }
            std::int64_t from = INT64_MIN;
            std::int64_t to = INT64_MAX;
            if (!term.text.empty()) {
                from = referenceStart(referenceBound(term.text), firstAt);
            }
            if (!term.high.empty()) {
                const ReferenceBound high = referenceBound(term.high);
                to = referenceStart(high, term.text.empty() ? firstAt : from) + high.length;
            }
            return *message.at >= from && *message.at < to;
        }
        case Term::Range:
            return message.number + 1 >= term.first && message.number + 1 <= term.last;
        case Term::Marked:
            return message.number % 3 == 0;
    }
    return false;
}

template <typename T, std::size_t N>
const T& pick(const T (&items)[N], std::mt19937& random) {
    return items[random() % N];
}

// A word or a phrase, whichever can hold text.
std::string wordOrPhrase(const std::string& text, bool preferPhrase) {
    const std::string upper = upperCase(text);
    const bool plain = !text.empty() && text.find_first_of(" \t()\"") == std::string::npos &&
                       upper != "AND" && upper != "OR" && upper != "NOT" && upper != "MARKED" &&
                       text.front() != '-' && text.front() != '!' && text.front() != '#' &&
                       text.front() != '/' && text.find("&&") == std::string::npos &&
                       text.find("||") == std::string::npos &&
                       text.find(':') == std::string::npos && !text.ends_with('*');
    if (plain && !preferPhrase) {
        return text;
    }
    std::string phrase = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            phrase += '\\';
        }
        phrase += c;
    }
    return phrase + "\"";
}

// Renders term; parenthesised when asked to, else only where precedence needs it.
std::string render(const Term& term, std::mt19937& random) {
    auto operand = [&](const Term& inner, bool needsParens) {
        const std::string text = render(inner, random);
        const bool compound = inner.kind == Term::And || inner.kind == Term::Or;
        return (needsParens || (compound && random() % 3 == 0)) ? "(" + text + ")" : text;
    };
    switch (term.kind) {
        case Term::And:
        case Term::Or: {
            std::string text;
            for (const Term& inner : term.operands) {
                if (!text.empty()) {
                    static const char* const kOr[] = {" OR ", " or ", " || ", "||"};
                    static const char* const kAnd[] = {" ", " AND ", " and ", " && "};
                    text += term.kind == Term::Or ? pick(kOr, random) : pick(kAnd, random);
                }
                text += operand(inner, term.kind == Term::And && inner.kind == Term::Or);
            }
            return text;
        }
        case Term::Not: {
            const Term& inner = term.operands.front();
            const bool compound = inner.kind == Term::And || inner.kind == Term::Or;
            static const char* const kNot[] = {"-", "NOT ", "not ", "!"};
            return pick(kNot, random) + operand(inner, compound);
        }
        case Term::Word:
            return wordOrPhrase(term.text, random() % 4 == 0);
        case Term::Expression:
            return "/" + term.text + "/";
        case Term::Field:
            if (term.prefix) {
                const bool phrase = term.text.find(' ') != std::string::npos || random() % 4 == 0;
                return term.name + ":" +
                       (phrase ? wordOrPhrase(term.text + "*", true) : term.text + "*");
            }
            return term.name + ":" + wordOrPhrase(term.text, random() % 4 == 0);
        case Term::Time:
            return "time:" + term.text + ".." + term.high;
        case Term::Range:
            return "#" + std::to_string(term.first) +
                   (term.first == term.last && random() % 2 == 0
                        ? ""
                        : ".." + std::to_string(term.last));
        case Term::Marked:
            return "marked";
    }
    return "";
}

const std::string kFieldWords[] = {
    "TE",
    "nt",
    "64",
    "127",
    "LAPD",
    "I",
    "RR",
    "Q.931",
    "SETUP",
    "connect",
    "CONNECT ACK",
    "RELEASE COMPLETE WITH CAUSE",
    "r\xFC"
    "ckruf",
    "R\xDC"
    "CKRUF",
    "\xC4rger",
    "x",
};
const std::string kTimes[] = {"12:03:40.118", "12:04:31.006", "12:05:59.999", "12:06:00.000",
                              "23:59:59.500", "00:00:00.250", "12:5",         "1"};
const std::string kContentLines[] = {
    "LAPD      Q.931 data link (=command)",
    "  Cause   | cause 16",
    "Q.931     call (=DSS1) SETUP",
    "  Digits  | 4711",
    "plain CONNECT text",
    "  x | r\xFC"
    "ckruf",
    "ROSE      x (RL)",
    "",
    "12:04:31 and more",
    "          | (=not a header)",
};
const std::string kSearchWords[] = {
    "SETUP",
    "setup",
    "cause 16",
    "4711",
    "CONNECT",
    "r\xDC"
    "CKRUF",
    "(=",
    "12:04:31",
    "x",
    "rr",
    "AND",
    "-",
    "#1",
    "a\"b",
};
const std::string kExpressions[] = {"^ *Digits", "CONN?ECT$", "cause \\d+",
                                    "R.LEASE",   "^$",        "\\(RL\\)"};
const std::string kFieldNames[] = {"from", "tei", "p2", "m2",    "p3",  "m3",  "p4",
                                   "m4",   "p5",  "m5", "proto", "msg", "time"};
// A range of these never ends before it starts.
const std::string kLowTimeBounds[] = {"12:03", "12:04:31", "12:05:59.9", "12:06",     "",
                                      "12",    "23:59",    "2/00:00",    "00:00:00.2"};
const std::string kHighTimeBounds[] = {"12:03", "12:04:31", "12:05:59.9", "12:06",
                                       "",      "12",       "00:00",      "3/12:05"};

// A summary line of random fields, now and then without a double space.
std::string randomSummary(std::mt19937& random) {
    if (random() % 10 == 0) {
        return "no double space";
    }
    std::string summary = " " + pick(kTimes, random) + "  ";
    for (int k = static_cast<int>(random() % 11); k > 0; --k) {
        summary += pick(kFieldWords, random) + (random() % 9 == 0 ? " " : "  ");
    }
    return summary + "  ok";
}

// Marker lines and the lines below them carry fields too: a message of fewer than three lines
// takes its summary line from the messages after it.
std::string randomLog(std::mt19937& random) {
    std::string log = "K1205 export\n";
    const int messages = static_cast<int>(random() % 30);
    const std::string end = random() % 3 == 0 ? "\r\n" : "\n";
    for (int m = 0; m < messages; ++m) {
        log += "=BITM=== Record " + std::to_string(m) + " " + randomSummary(random) + end;
        if (random() % 6 == 0) {
            continue;
        }
        log += (random() % 2 == 0 ? "          Frame" : randomSummary(random)) + end;
        if (random() % 6 == 0) {
            continue;
        }
        log += randomSummary(random) + end;
        for (int k = static_cast<int>(random() % 7); k > 0; --k) {
            log += pick(kContentLines, random) + end;
        }
    }
    return log;
}

Term randomTerm(std::mt19937& random, int depth) {
    const int kinds = depth > 0 ? 9 : 6;
    switch (random() % kinds) {
        case 0:
            return makeTerm(Term::Word, pick(kSearchWords, random));
        case 1:
            return makeTerm(Term::Expression, pick(kExpressions, random));
        case 2: {
            Term term = makeTerm(Term::Field);
            term.name = pick(kFieldNames, random);
            if (term.name == "time") {
                term.kind = Term::Time;
                term.text = pick(kLowTimeBounds, random);
                term.high = pick(kHighTimeBounds, random);
                return term;
            }
            term.text = pick(kFieldWords, random);
            if (random() % 3 == 0) {
                term.text.resize(1 + random() % term.text.size());
                term.prefix = true;
            }
            if (random() % 2 == 0) {
                for (char& c : term.text) {
                    c = static_cast<char>(random() % 2 == 0 ? std::tolower(c) : std::toupper(c));
                }
            }
            return term;
        }
        case 3: {
            Term term = makeTerm(Term::Range);
            term.first = random() % 20;
            term.last = term.first + random() % 10;
            return term;
        }
        case 4:
            return makeTerm(Term::Marked);
        case 5:
            return makeTerm(Term::Word, pick(kFieldWords, random));
        case 6:
            return makeTerm(Term::Not, {}, {randomTerm(random, depth - 1)});
        default: {
            Term term = makeTerm(random() % 2 == 0 ? Term::And : Term::Or);
            for (int k = 2 + static_cast<int>(random() % 3); k > 0; --k) {
                term.operands.push_back(randomTerm(random, depth - 1));
            }
            return term;
        }
    }
}

std::vector<Message> referenceMessages(const LogIndex& log) {
    std::vector<Message> messages;
    for (std::size_t i = 0; i < log.messageCount(); ++i) {
        Message message{
            i, {}, log.msgIndexEntry(MessageNumber(i)).value + 2 < log.lineCount(), {}, {}};
        if (message.hasRow) {
            message.lines.push_back(log.summaryLine(MessageNumber(i)));
            message.fields = referenceFields(message.lines.back());
        }
        MessageContent content;
        const PaneTexts panes = readMsgContent(log, MessageNumber(i), content);
        for (const auto* pane : {&panes.top, &panes.middle, &panes.bottom}) {
            message.lines.insert(message.lines.end(), pane->begin(), pane->end());
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

// Random logs and random queries: every operator nested, every field, Latin-1 text, messages
// without rows and messages whose summary line lies below the next marker. The evaluator, in
// blocks of random sizes and with either case option, must answer as the plain reference does
// for each message on its own.
TEST(QueryEvaluator, AgreesWithAPlainReferenceOverRandomLogsAndQueries) {
    std::mt19937 random(2005);
    testing::ScratchDir dir;
    std::size_t matched = 0;
    std::size_t answered = 0;
    for (int round = 0; round < 40; ++round) {
        const std::string text = randomLog(random);
        const LogIndex log = LogIndex::load(dir.write("log.txt", text));
        std::vector<Message> messages = referenceMessages(log);
        std::optional<std::int64_t> firstAt;
        std::optional<std::int64_t> previous;
        std::int64_t day = 0;
        for (Message& message : messages) {
            const auto ofDay = referenceTimeOfDay(message.fields["time"]);
            if (!ofDay) {
                continue;
            }
            if (previous && *previous - *ofDay > kDay / 2) {
                ++day;
            }
            previous = ofDay;
            message.at = day * kDay + *ofDay;
            firstAt = firstAt.value_or(*ofDay);
        }
        for (int q = 0; q < 25; ++q) {
            const Term term = randomTerm(random, 3);
            const std::string query = render(term, random);
            const bool matchCase = random() % 2 == 0;
            std::vector<std::uint32_t> expected;
            for (const Message& message : messages) {
                if (referenceHolds(term, message, matchCase, firstAt.value_or(0))) {
                    expected.push_back(static_cast<std::uint32_t>(message.number));
                }
            }
            QueryEvaluator evaluator(parseQuery(query, {"marked"}), matchCase,
                                     {[](MessageNumber m) { return m.value % 3 == 0; }});
            EXPECT_EQ(filterMessages(log, evaluator, {}, 1 + random() % 300), expected)
                << "round " << round << " query " << query << " case " << matchCase;
            matched += expected.size();
            answered += messages.size();
        }
    }
    EXPECT_GT(matched, answered / 10) << "the queries match some messages";
    EXPECT_LT(matched, answered * 9 / 10) << "the queries leave some messages out";
}

// A search of part of the log, ended by its sink or cancelled by its progress, over the rows
// alone and over the text.
TEST(QueryEvaluator, SearchesPartOfTheLogAndStopsWhenTold) {
    testing::ScratchDir dir;
    std::string text = "K1205 export\n";
    for (int m = 0; m < 40; ++m) {
        text += "=BITM=== Record\n\n 12:00:00.000  TE  64  LAPD  RR  \nplain line\n\n";
    }
    const LogIndex log = LogIndex::load(dir.write("log.txt", text));
    for (const std::string_view query : {"from:TE", "plain", "#1..40"}) {
        QueryEvaluator evaluator(parseQuery(query), true);
        std::vector<std::size_t> found;
        const bool completed =
            evaluator.search(log, MessageNumber(5), MessageNumber(30), [&](MessageNumber m) {
                found.push_back(m.value);
                return found.size() < 3;
            });
        EXPECT_FALSE(completed) << query;
        EXPECT_EQ(found, (std::vector<std::size_t>{5, 6, 7})) << query;

        found.clear();
        EXPECT_TRUE(
            evaluator.search(log, MessageNumber(37), MessageNumber(99), [&](MessageNumber m) {
                found.push_back(m.value);
                return true;
            }));
        EXPECT_EQ(found, (std::vector<std::size_t>{37, 38, 39})) << query;
    }
    for (const std::string_view query : {"from:TE", "plain"}) {
        QueryEvaluator evaluator(parseQuery(query), true);
        EXPECT_THROW(filterMessages(
                         log, evaluator, [](std::uint64_t, std::uint64_t) { return false; }, 64),
                     SearchCancelled)
            << query;
    }
}

}  // namespace
}  // namespace veltrace
