/*
 * Prints the calls of a log as a table. Call rules may come from a JSON file, and a LoadCalls
 * consumer fills the CallTable while the log is indexed. Then a heading line and one line per call
 * are appended to a text buffer and written out.
 */
#include "cli/commands.h"
#include "cli/table_line.h"
#include "common/file_io.h"
#include "log/calls/call_fields.h"
#include "log/calls/load_calls.h"
#include "log/index/log_index.h"
#include "log/index/log_read_check.h"

namespace veltrace::cli {

void printCalls(const std::string& logPath, const std::optional<std::string>& rulesPath, bool csv,
                std::FILE* out) {
    CallRules rules;
    if (rulesPath) {
        try {
            rules = callRulesFromJson(readWholeFile(*rulesPath));
        } catch (const InvalidCallRules& fault) {
            // Rethrown with the rules file's path in front, so the message names the file.
            throw InvalidCallRules(*rulesPath + ": " + fault.what());
        }
    }
    CallTable table(rules);
    // The calls are counted as the log is read.
    LoadCalls load(table);
    ScanOptions options;
    options.consumer = &load;
    readLogUnchanged(logPath, [&] {
        LogIndex log = LogIndex::load(logPath, {}, {}, options);
        load.finish(log);
        return log;
    });

    std::string text;
    appendTableLine(text, kCallColumns, csv);
    for (std::size_t k = 0; k < table.size(); ++k) {
        appendTableLine(text, callFields(table, k), csv);
        // Flushed every 64 KiB, so the text stays small however many calls there are.
        if (text.size() >= (std::size_t{1} << 16)) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    }
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace veltrace::cli
