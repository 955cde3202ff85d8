#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "log/export/log_export.h"
#include "log/index/log_index.h"
#include "log/search/message_search.h"

namespace veltrace {

// A column that the list shows after the row's own fields, written there too: its CSV heading
// and its text for a message and the message's summary line, asked in list order (no text: no
// column).
struct ExtraRowColumn {
    std::string csvHeading;
    std::function<std::string(std::size_t message, std::string_view summary)> text;
};

// Writes the rows of messages (in list order: ascending) as CSV: a heading line "message,time,
// from,tei,p2,m2,...,m5" (the names queries use), then per message its number from 1 and its
// fields as field terms compare them, each taken from the summary line as the row takes it and
// trimmed; empty for a message without a summary row; lines as CsvLine writes them (UTF-8).
// The extra column follows, trimmed. progress counts the rows written; fails with
// SearchCancelled when it says stop, and with FileChanged when the log's indexed bytes changed
// while they were read (growth is no change).
void writeRowsCsv(const LogIndex& log, std::span<const std::uint32_t> messages,
                  const ByteSink& sink, const SearchProgress& progress,
                  const ExtraRowColumn& extra);
inline void writeRowsCsv(const LogIndex& log, std::span<const std::uint32_t> messages,
                         const ByteSink& sink, const SearchProgress& progress = {}) {
    writeRowsCsv(log, messages, sink, progress, {});
}

// Writes the summary rows of messages as the list shows them: 131 bytes each, 8-bit as they
// stand, the extra column's text as it stands, then LF. Fails as writeRowsCsv does.
void writeFixedRows(const LogIndex& log, std::span<const std::uint32_t> messages,
                    const ByteSink& sink, const SearchProgress& progress,
                    const ExtraRowColumn& extra);
inline void writeFixedRows(const LogIndex& log, std::span<const std::uint32_t> messages,
                           const ByteSink& sink, const SearchProgress& progress = {}) {
    writeFixedRows(log, messages, sink, progress, {});
}

}  // namespace veltrace
