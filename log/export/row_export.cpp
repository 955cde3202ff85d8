#include "log/export/row_export.h"

#include <algorithm>

#include "common/csv_line.h"
#include "common/text_ops.h"
#include "log/row/row_fields.h"
#include "log/row/summary_row.h"

namespace veltrace {

namespace {

// Calls onLine(message, summary line) for each of messages in order. Ascending messages are
// read in one sweep of the summary lines from the first to the last; others one by one.
// progress counts the messages done. Fails with FileChanged when the log's indexed bytes changed
// before the last line was read.
void forEachSummaryLineOf(const LogIndex& log, std::span<const std::uint32_t> messages,
                          const SearchProgress& progress,
                          const std::function<void(std::size_t, std::string_view)>& onLine) {
    ProgressPace pace(progress, messages.size());
    std::size_t k = 0;
    auto take = [&](std::size_t message, std::string_view summary) {
        onLine(message, summary);
        pace.reached(++k);
        if (progress && !pace.goOn()) {
            throw SearchCancelled();
        }
    };
    if (std::is_sorted(messages.begin(), messages.end())) {
        if (!messages.empty() && messages.back() >= log.messageCount()) {
            throw std::out_of_range("no such message");
        }
        log.forEachSummaryLine(
            MessageNumber(messages.empty() ? log.messageCount() : messages.front()),
            [&](MessageNumber i, std::string_view summary) {
                while (k < messages.size() && messages[k] == i.value) {
                    take(i.value, summary);
                }
                return k < messages.size();
            });
    } else {
        for (const std::uint32_t i : messages) {
            take(i, log.summaryLine(MessageNumber(i)));
        }
    }
    if (progress && !pace.report()) {
        throw SearchCancelled();
    }
    // Rows read while another program rewrote the log may belong to neither version.
    log.checkUnchanged();
}

}  // namespace

void writeRowsCsv(const LogIndex& log, std::span<const std::uint32_t> messages,
                  const ByteSink& sink, const SearchProgress& progress,
                  const ExtraRowColumn& extra) {
    ExportBuffer buffer(sink);
    CsvLine line;
    line.latin1("message");
    for (const RowFieldLayout& layout : kRowFields) {
        line.latin1(layout.name);
    }
    if (extra.text) {
        line.latin1(extra.csvHeading);
    }
    buffer.append(line.end());

    SummaryFields fields;
    forEachSummaryLineOf(log, messages, progress, [&](std::size_t i, std::string_view summary) {
        line.number(i + 1);
        fields = {};
        if (!summary.empty()) {
            takeSummaryFields(summary, fields);
        }
        for (const std::string_view field : fields.text) {
            line.latin1(textTrim(field));
        }
        if (extra.text) {
            line.latin1(textTrim(extra.text(i, summary)));
        }
        buffer.append(line.end());
    });
    buffer.flush();
}

void writeFixedRows(const LogIndex& log, std::span<const std::uint32_t> messages,
                    const ByteSink& sink, const SearchProgress& progress,
                    const ExtraRowColumn& extra) {
    ExportBuffer buffer(sink);
    SummaryRow row;
    forEachSummaryLineOf(log, messages, progress, [&](std::size_t i, std::string_view summary) {
        buildSummaryRow(summary, row);
        const std::string column = extra.text ? extra.text(i, summary) : std::string();
        const std::size_t size = row.size() + column.size() + 1;
        char* const at = buffer.reserve(size);
        std::copy(column.begin(), column.end(), std::copy(row.begin(), row.end(), at));
        at[size - 1] = '\n';
        buffer.added(size);
    });
    buffer.flush();
}

}  // namespace veltrace
