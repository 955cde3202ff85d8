#include <charconv>
#include <string_view>

#include "cli/commands.h"
#include "log/load_statistics.h"
#include "log/log_index.h"
#include "log/log_statistics.h"
#include "log/query.h"
#include "log/query_evaluator.h"

namespace veltrace::cli {

namespace {

class StatsWriter {
public:
    StatsWriter(std::FILE* out, bool csv) : out_(out), csv_(csv) {
        if (csv_) {
            std::fputs("field,value,count\r\n", out_);
        }
    }

    void line(std::string_view field, std::string_view value, std::uint64_t count) {
        text(field);
        separator();
        text(value);
        separator();
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
        std::fwrite(digits, 1, static_cast<std::size_t>(end - digits), out_);
        std::fputs(csv_ ? "\r\n" : "\n", out_);
    }

private:
    void separator() { std::fputc(csv_ ? ',' : '\t', out_); }

    // A CSV field is quoted when it holds a comma, a quote or a line end, its quotes doubled.
    void text(std::string_view value) {
        if (!csv_ || value.find_first_of(",\"\r\n") == std::string_view::npos) {
            std::fwrite(value.data(), 1, value.size(), out_);
            return;
        }
        std::fputc('"', out_);
        for (const char c : value) {
            if (c == '"') {
                std::fputc('"', out_);
            }
            std::fputc(c, out_);
        }
        std::fputc('"', out_);
    }

    std::FILE* out_;
    bool csv_;
};

}  // namespace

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
    StatsWriter writer(out, csv);
    for (const RowFieldSpec& spec : kRowFields) {
        if (spec.field == RowField::Time) {
            continue;
        }
        for (const FieldValueCount& count : counter.counts(spec.field)) {
            writer.line(spec.name, count.value, count.count);
        }
    }
    writer.line("messages", "", counter.messages());
}

}  // namespace veltrace::cli
