#include "cli/commands.h"
#include "common/csv_line.h"
#include "common/file_io.h"
#include "common/latin1_utf8.h"
#include "log/calls/call_fields.h"
#include "log/calls/load_calls.h"
#include "log/index/log_index.h"
#include "log/index/log_read_check.h"

namespace veltrace::cli {

namespace {

// A TAB separated field holds no TAB and no line end: each becomes a space.
void appendTabField(std::string& line, std::string_view field) {
    for (const char c : field) {
        line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    }
}

void appendLine(std::string& text, const auto& fields, bool csv) {
    if (csv) {
        CsvLine line;
        for (const auto& field : fields) {
            line.latin1(field);
        }
        text += line.end();
        return;
    }
    std::string utf8;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) {
            text += '\t';
        }
        utf8.clear();
        appendLatin1AsUtf8(utf8, fields[k]);
        appendTabField(text, utf8);
    }
    text += '\n';
}

}  // namespace

void printCalls(const std::string& logPath, const std::optional<std::string>& rulesPath, bool csv,
                std::FILE* out) {
    CallRules rules;
    if (rulesPath) {
        try {
            rules = callRulesFromJson(readWholeFile(*rulesPath));
        } catch (const InvalidCallRules& fault) {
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
    appendLine(text, kCallColumns, csv);
    for (std::size_t k = 0; k < table.size(); ++k) {
        appendLine(text, callFields(table, k), csv);
        if (text.size() >= (std::size_t{1} << 16)) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    }
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace veltrace::cli
