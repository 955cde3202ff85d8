#include "cli/commands.h"
#include "log/load_statistics.h"
#include "log/log_index.h"
#include "log/log_statistics.h"
#include "log/query.h"
#include "log/query_evaluator.h"
#include "log/statistics_text.h"

namespace veltrace::cli {

void printStatistics(const std::string& logPath, const std::optional<std::string>& query, bool csv,
                     std::FILE* out) {
    std::optional<QueryEvaluator> evaluator;
    if (query) {
        evaluator.emplace(parseQuery(*query), true);
    }
    StatisticsCounter counter;
    if (evaluator) {
        const LogIndex log = LogIndex::load(logPath);
        const std::vector<std::uint32_t> shown = filterMessages(log, *evaluator);
        countMessages(log, counter, shown);
    } else {
        // Every message is counted as the log is read.
        LoadStatistics load(counter);
        ScanOptions options;
        options.consumer = &load;
        load.finish(LogIndex::load(logPath, {}, {}, options));
    }
    const std::string text = statisticsText(counter, csv);
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace veltrace::cli
