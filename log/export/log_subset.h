#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "log/export/log_export.h"
#include "log/index/log_index.h"
#include "log/search/message_search.h"

namespace veltrace {

// Writes a log of some messages of log, one that opens with the same rows and panes for them:
// the log's header (the lines before its first marker; all of its text when it has no message),
// then each message's lines, from its marker line to the line before the next marker, byte for
// byte and in the order given. The log's last message, which may end without a line end, gets one
// when another message follows it, so that the next marker starts a line of its own. The log is
// read and written in blocks, in memory bounded whatever the size. progress counts the bytes
// copied; fails with SearchCancelled when it says stop, and with FileChanged when the log's
// indexed bytes changed.
void writeLogSubset(const LogIndex& log, std::span<const std::uint32_t> messages,
                    const ByteSink& sink, const SearchProgress& progress = {});

// The same written to path as writeExportFile writes.
void saveLogSubset(const std::string& path, const LogIndex& log,
                   std::span<const std::uint32_t> messages, const SearchProgress& progress = {});

}  // namespace veltrace
