#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "common/error.h"
#include "log/index/positions.h"

// The commands of veltrace-cli; each writes its result to out and fails with veltrace::Error.
// Every message number they take or print counts from 1, as the viewer's status bar does.
namespace veltrace::cli {

// An argument that is not what the command takes, such as a number that is none.
class ArgumentError : public Error {
public:
    using Error::Error;
};

// A message number as people count, from 1, written in text; fails with ArgumentError when it
// is not a number.
std::size_t parseMessageNumber(const std::string& text);
// The message that people number so, of a log of count messages; fails when there is none.
MessageNumber messageOfShownNumber(std::size_t number, std::size_t count);

void printRows(const std::string& logPath, std::FILE* out);
void printIndex(const std::string& logPath, std::FILE* out);
void printMessage(const std::string& logPath, const std::string& number, std::FILE* out);
void printLinks(const std::string& logPath, const std::string& resultsPath, std::FILE* out);
// What find writes: the numbers of the matching messages, one per line, or a log of them
// alone, the log's header and their lines as they stand in it.
enum class FindOutput { Numbers, Messages };

// Fails with veltrace::InvalidPattern before the log is read when the expression is invalid.
void printMatches(const std::string& logPath, const std::string& pattern, bool ignoreCase,
                  bool regularExpression, std::FILE* out, FindOutput output = FindOutput::Numbers);

// Fails with veltrace::InvalidQuery before the log is read when the query is invalid.
void printQueryMatches(const std::string& logPath, const std::string& query, bool ignoreCase,
                       std::FILE* out, FindOutput output = FindOutput::Numbers);

// Per field of the summary rows (in the rows' order) each value with the number of messages
// that carry it, the most frequent first, then the number of messages; only the messages for
// which query holds when it is given, and as CSV with csv. Fails with veltrace::InvalidQuery
// before the log is read when the query is invalid.
void printStatistics(const std::string& logPath, const std::optional<std::string>& query, bool csv,
                     std::FILE* out);

// The calls of the log, one line each under a heading line (TAB separated, or with csv as CSV,
// RFC 4180), texts in UTF-8; grouped by the default call rules, or by those of the JSON file
// rulesPath. Fails with veltrace::InvalidCallRules before the log is read when they are invalid.
void printCalls(const std::string& logPath, const std::optional<std::string>& rulesPath, bool csv,
                std::FILE* out);

// Per enabled problem rule, in the rules' order, a line: its severity, its name, how many
// messages it holds for and the first ten of them, comma separated (TAB separated, or with csv
// as CSV under a heading line), in UTF-8; by the default rules, or by those of the JSON file
// rulesPath. With messagesOf, instead, every message of the rule so named, one per line. Fails
// with ArgumentError before the log is read when the rules are invalid or name no such rule.
void printProblems(const std::string& logPath, const std::optional<std::string>& rulesPath,
                   bool csv, const std::optional<std::string>& messagesOf, std::FILE* out);

struct FlowCommandOptions {
    bool teiLanes = false;
    bool hideLayer2 = false;
    bool text = false;
};
void printFlow(const std::string& logPath, const std::string& first, const std::string& count,
               const FlowCommandOptions& options, std::FILE* out);

}  // namespace veltrace::cli
