/*
 * Prints a log's problem table, or with messagesOf the message numbers that one rule matched, one
 * per line. The rules come from the defaults or from a JSON file. The table is counted inside
 * readLogUnchanged while the log loads, and calls are gathered during the scan only when some rule
 * needs them. Messages are counted from 0 internally and printed from 1.
 */
#include <algorithm>
#include <array>

#include "cli/commands.h"
#include "common/file_io.h"
#include "common/table_line.h"
#include "log/calls/load_calls.h"
#include "log/index/log_index.h"
#include "log/index/log_read_check.h"
#include "log/problems/problem_rules_json.h"
#include "log/problems/problem_table.h"

namespace veltrace::cli {

namespace {

// How many of a rule's messages its line names, as many as the status bar's count shows.
constexpr std::size_t kFirstMessages = 10;

// Errors from reading or parsing the rule file come back as ArgumentError naming the file.
std::vector<ProblemRule> problemRules(const std::optional<std::string>& rulesPath) {
    if (!rulesPath) {
        return defaultProblemRules();
    }
    try {
        return problemRulesFromJson(readWholeFile(*rulesPath));
    } catch (const FileOpenError& fault) {
        throw ArgumentError("cannot open '" + fault.path() + "': " + fault.reason());
    } catch (const InvalidProblemRules& fault) {
        throw ArgumentError(*rulesPath + ": " + fault.what());
    }
}

// Messages {0, 4, 9} give "1,5,10"; a rule with more than kFirstMessages messages names only its
// first ten.
std::string firstMessages(const std::vector<std::uint32_t>& messages) {
    std::string text;
    for (std::size_t k = 0; k < std::min(messages.size(), kFirstMessages); ++k) {
        text += (k > 0 ? "," : "") + std::to_string(messages[k] + 1);
    }
    return text;
}

// Only CSV output gets a header row; the other form has just one line per rule.
std::string problemLines(const ProblemTable& table, bool csv) {
    std::string text;
    if (csv) {
        appendTableLine(text, std::array<std::string_view, 4>{"severity", "rule", "count", "first"},
                        csv);
    }
    for (const ProblemCount& problem : table.problems()) {
        const std::string count = std::to_string(problem.messages.size());
        const std::string first = firstMessages(problem.messages);
        appendTableLine(text,
                        std::array<std::string_view, 4>{severityName(problem.rule.severity),
                                                        problem.rule.name, count, first},
                        csv);
    }
    return text;
}

}  // namespace

void printProblems(const std::string& logPath, const std::optional<std::string>& rulesPath,
                   bool csv, const std::optional<std::string>& messagesOf, std::FILE* out) {
    ProblemTable table(problemRules(rulesPath));
    const auto& problems = table.problems();
    // The rule is looked up before the log is read, so an unknown name fails without a scan of the
    // log.
    const auto listed = messagesOf ? std::find_if(problems.begin(), problems.end(),
                                                  [&](const ProblemCount& problem) {
                                                      return problem.rule.name == *messagesOf;
                                                  })
                                   : problems.end();
    if (messagesOf && listed == problems.end()) {
        throw ArgumentError("no enabled problem rule is named '" + *messagesOf + "'");
    }
    CallTable calls;
    readLogUnchanged(logPath, [&] {
        // The calls, which call terms ask for, are counted as the log is read.
        LoadCalls load(calls);
        ScanOptions options;
        // The consumer is attached only when needed, and finish is called under the same test, so
        // a scan without calls skips that work.
        if (table.needsCalls()) {
            options.consumer = &load;
        }
        LogIndex log = LogIndex::load(logPath, {}, {}, options);
        if (table.needsCalls()) {
            load.finish(log);
        }
        // Counting comes after load.finish, since call terms read the completed call table.
        table.countOn(log, calls);
        return log;
    });
    if (messagesOf) {
        std::string text;
        for (const std::uint32_t message : listed->messages) {
            text += std::to_string(message + 1) + '\n';
            // The text is written out in pieces of about 64 KiB, so a rule with very many messages
            // never builds the whole list in memory.
            if (text.size() >= (std::size_t{1} << 16)) {
                std::fwrite(text.data(), 1, text.size(), out);
                text.clear();
            }
        }
        std::fwrite(text.data(), 1, text.size(), out);
        return;
    }
    const std::string text = problemLines(table, csv);
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace veltrace::cli
