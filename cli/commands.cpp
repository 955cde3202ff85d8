/*
 * Implements the rows, index, show, link and find commands over a LogIndex, writing raw rows,
 * numbers, JSON or a subset log to out. Both kinds of find report matches to a MatchOutput, which
 * either writes each shown number at once or collects the matches for a subset log written after
 * the load. The scanning commands attach a consumer such as LoadSearch or LoadCalls through
 * ScanOptions, so searching or call counting runs in the same pass as indexing. Each consumer's
 * finish is called on the loaded log before its results are used.
 */
#include "cli/commands.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "common/latin1_utf8.h"
#include "common/line_list.h"
#include "log/calls/call_membership.h"
#include "log/calls/load_calls.h"
#include "log/export/log_subset.h"
#include "log/index/cut_lines.h"
#include "log/index/log_index.h"
#include "log/index/log_read_check.h"
#include "log/index/message_panes.h"
#include "log/row/time_key.h"
#include "log/row/time_link.h"
#include "log/search/message_search.h"
#include "log/search/query.h"
#include "log/search/query_evaluator.h"
#include "log/search/text_matcher.h"

namespace veltrace::cli {

namespace {

// 24 bytes hold any 64-bit value, which has at most 20 digits, so to_chars always fits; only the
// digits are written, with no terminator.
void writeNumber(std::FILE* out, std::uint64_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    std::fwrite(digits, 1, static_cast<std::size_t>(end - digits), out);
}

// Bytes as Latin-1 code points, encoded as UTF-8.
std::string latin1ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    appendLatin1AsUtf8(text, bytes);
    return text;
}

// One JSON array per pane: each line is taken as Latin-1 and converted to UTF-8, and lineCutNote
// of that length is appended when content reports a longer length for the line than the bytes it
// holds.
nlohmann::ordered_json paneJson(const std::vector<std::string_view>& lines,
                                const MessageContent& content) {
    auto list = nlohmann::ordered_json::array();
    for (const auto line : lines) {
        const std::uint64_t length = content.lengthOf(line);
        list.push_back(latin1ToUtf8(line) + (length > line.size() ? lineCutNote(length) : ""));
    }
    return list;
}

// Takes the matches of find: writes their numbers as they come, or keeps them for a log of them.
class MatchOutput {
public:
    MatchOutput(std::FILE* out, FindOutput output) : out_(out), output_(output) {}

    // Returns true for every match. With Messages the zero-based value is kept for later; with
    // Numbers the shown number and LF are written at once, so numbers come out while the log is
    // still being read.
    bool take(MessageNumber message) {
        if (output_ == FindOutput::Messages) {
            matches_.push_back(static_cast<std::uint32_t>(message.value));
        } else {
            writeNumber(out_, message.shown());
            std::fputc('\n', out_);
        }
        return true;
    }

    // Does nothing for Numbers. For Messages, writeLogSubset needs the whole LogIndex, so it can
    // only run once the load is over.
    void finish(const LogIndex& log) {
        if (output_ == FindOutput::Messages) {
            writeLogSubset(log, matches_, [this](std::string_view bytes) {
                std::fwrite(bytes.data(), 1, bytes.size(), out_);
            });
        }
    }

private:
    std::FILE* out_;
    FindOutput output_;
    std::vector<std::uint32_t> matches_;
};

}  // namespace

// Only a whole string of decimal digits that fits in size_t is accepted: with '12a' end stops at
// 'a', a sign or a value too large sets error, and all three throw.
std::size_t parseMessageNumber(const std::string& text) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw ArgumentError(text + " is not a message number");
    }
    return number;
}

// With count 5, the numbers 0 and 6 fail and 5 becomes fromShown(5), the last message.
MessageNumber messageOfShownNumber(std::size_t number, std::size_t count) {
    if (number < 1 || number > count) {
        throw Error("Message " + std::to_string(number) + " is out of range: the log has " +
                    std::to_string(count) + " messages");
    }
    return MessageNumber::fromShown(number);
}

void printRows(const std::string& logPath, std::FILE* out) {
    readLogUnchanged(logPath, [&] {
        return LogIndex::load(logPath, {}, [&](MessageNumber, const SummaryRow& row) {
            std::fwrite(row.data(), 1, row.size(), out);
            std::fputc('\n', out);
        });
    });
}

void printIndex(const std::string& logPath, std::FILE* out) {
    const LogIndex log = readLogUnchanged(logPath, [&] { return LogIndex::load(logPath); });
    // Numbers are put together in a buffer of their own: a log may have tens of millions.
    constexpr std::size_t kBufferSize = std::size_t{1} << 16;
    // The 32 spare bytes let one more number of at most 20 digits plus its LF be written when
    // filled is just under kBufferSize, so nothing overruns before the flush.
    std::vector<char> buffer(kBufferSize + 32);
    std::size_t filled = 0;
    // The loop runs to messageCount inclusive, which is the end sentinel entry, so a log of n
    // messages prints n + 1 lines and an empty one prints a single line.
    for (MessageNumber i(0); i.value <= log.messageCount(); ++i) {
        char* const end = std::to_chars(buffer.data() + filled, buffer.data() + buffer.size(),
                                        log.msgIndexEntry(i).value)
                              .ptr;
        *end = '\n';
        filled = static_cast<std::size_t>(end + 1 - buffer.data());
        if (filled >= kBufferSize) {
            std::fwrite(buffer.data(), 1, filled, out);
            filled = 0;
        }
    }
    std::fwrite(buffer.data(), 1, filled, out);
}

void printMessage(const std::string& logPath, const std::string& number, std::FILE* out) {
    // N is parsed before the log is loaded, so a non-number fails with ArgumentError without
    // reading the log; the range check then needs the loaded count.
    const std::size_t messageNumber = parseMessageNumber(number);
    const LogIndex log = LogIndex::load(logPath);
    MessageContent content;
    const PaneTexts panes =
        readMsgContent(log, messageOfShownNumber(messageNumber, log.messageCount()), content);
    nlohmann::ordered_json message;
    message["top"] = paneJson(panes.top, content);
    message["middle"] = paneJson(panes.middle, content);
    message["bottom"] = paneJson(panes.bottom, content);
    message["bottomShown"] = panes.bottomShown;
    const std::string text = message.dump();
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

void printLinks(const std::string& logPath, const std::string& resultsPath, std::FILE* out) {
    const LogIndex log = LogIndex::load(logPath);
    const LineList results = loadLineList(resultsPath);
    std::vector<std::string> keys;
    keys.reserve(log.messageCount());
    // One time key per summary row, in list order, for TimeLinkTable to match result lines
    // against.
    log.forEachRow(MessageNumber(0), [&](MessageNumber, const SummaryRow& row) {
        keys.emplace_back(rowTimeKey(row));
        return true;
    });
    const TimeLinkTable links(std::move(keys));
    const std::vector<std::string_view> lines(results.begin(), results.end());

    auto writeLink = [&](char side, std::size_t from, std::optional<std::size_t> to) {
        std::fputc(side, out);
        writeNumber(out, from);
        std::fputc('\t', out);
        if (to) {
            writeNumber(out, *to);
        } else {
            std::fputc('-', out);
        }
        std::fputc('\n', out);
    };
    // Result lines and messages are both counted from 1.
    auto numbered = [](std::optional<std::size_t> index) {
        return index ? std::optional(*index + 1) : std::nullopt;
    };
    // All R lines come first, one per result line, then the M lines, one per entry of firstLines;
    // an absent link prints '-'.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        writeLink('R', i + 1, numbered(links.messageForResultLine(lines[i])));
    }
    const auto firstLines = links.firstLinesForMessages(lines);
    for (std::size_t j = 0; j < firstLines.size(); ++j) {
        writeLink('M', j + 1, numbered(firstLines[j]));
    }
}

void printMatches(const std::string& logPath, const std::string& pattern, bool ignoreCase,
                  bool regularExpression, std::FILE* out, FindOutput output) {
    // Found nowhere as text and everywhere as an expression: neither is a question.
    if (pattern.empty()) {
        throw Error("empty pattern");
    }
    // The case-sensitive flag is the inverse of ignoreCase, and the matcher is built before the
    // log is read.
    const TextMatcher matcher(SearchPattern{pattern, !ignoreCase, regularExpression});
    // The log is indexed and searched in one pass: each block is searched once its markers
    // are known.
    MatchOutput matches(out, output);
    LoadSearch search(matcher, [&matches](MessageNumber message) { return matches.take(message); });
    ScanOptions options;
    options.consumer = &search;
    readLogUnchanged(logPath, [&] {
        LogIndex log = LogIndex::load(logPath, {}, {}, options);
        // search.finish runs before matches.finish, so the subset log is written only after the
        // search is done with the full log.
        search.finish(log);
        matches.finish(log);
        return log;
    });
}

void printQueryMatches(const std::string& logPath, const std::string& query, bool ignoreCase,
                       std::FILE* out, FindOutput output) {
    const Query parsed = parseQuery(query);
    QueryEvaluator evaluator(parsed, !ignoreCase);
    // Calls are counted only when some node is a call term, so a query without one loads the log
    // with no consumer.
    const bool needsCalls =
        std::any_of(parsed.nodes.begin(), parsed.nodes.end(),
                    [](const QueryNode& node) { return node.kind == QueryNode::Kind::Call; });
    MatchOutput matches(out, output);
    readLogUnchanged(logPath, [&] {
        // Call terms need the calls, counted as the log is read.
        std::optional<CallTable> calls;
        LogIndex log;
        if (needsCalls) {
            LoadCalls load(calls.emplace());
            ScanOptions options;
            options.consumer = &load;
            log = LogIndex::load(logPath, {}, {}, options);
            load.finish(log);
        } else {
            log = LogIndex::load(logPath);
        }
        // Declared at the lambda's scope so it lives through evaluator.search; it is made from the
        // call table only when calls were counted.
        std::optional<CallMembership> membership;
        if (calls) {
            evaluator.setCallMembership(membership.emplace(*calls).answer());
        }
        evaluator.search(log, MessageNumber(0), MessageNumber(log.messageCount()),
                         [&matches](MessageNumber message) { return matches.take(message); });
        matches.finish(log);
        return log;
    });
}

}  // namespace veltrace::cli
