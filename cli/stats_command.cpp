/*
 * Prints a log's statistics. Without a query, each message is counted by a consumer while the log
 * is scanned. With a query, the whole index is loaded first, filtered by the evaluator, and only
 * the shown messages are counted. Both paths run inside readLogUnchanged, and the text is written
 * once at the end.
 */
#include "cli/commands.h"
#include "log/index/log_index.h"
#include "log/index/log_read_check.h"
#include "log/search/query.h"
#include "log/search/query_evaluator.h"
#include "log/statistics/load_statistics.h"
#include "log/statistics/log_statistics.h"
#include "log/statistics/statistics_text.h"

namespace veltrace::cli {

void printStatistics(const std::string& logPath, const std::optional<std::string>& query, bool csv,
                     std::FILE* out) {
    std::optional<QueryEvaluator> evaluator;
    if (query) {
        // The query is parsed once, before the log is read.
        evaluator.emplace(parseQuery(*query), true);
    }
    StatisticsCounter counter;
    readLogUnchanged(logPath, [&] {
        if (evaluator) {
            LogIndex log = LogIndex::load(logPath);
            // Filtering needs the loaded index, so with a query counting cannot happen during the
            // scan.
            const std::vector<std::uint32_t> shown = filterMessages(log, *evaluator);
            countMessages(log, counter, shown);
            return log;
        }
        // Every message is counted as the log is read.
        LoadStatistics load(counter);
        ScanOptions options;
        options.consumer = &load;
        LogIndex log = LogIndex::load(logPath, {}, {}, options);
        load.finish(log);
        return log;
    });
    const std::string text = statisticsText(counter, csv);
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace veltrace::cli
