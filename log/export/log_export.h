#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "log/index/log_index.h"

namespace veltrace {

// Takes the bytes of an export, in order, a block at a time.
using ByteSink = std::function<void(std::string_view bytes)>;

// The chosen target of an export is the open log itself.
class ExportTargetIsLog : public Error {
public:
    using Error::Error;
};

// Gathers the many small pieces of an export into blocks of about kSearchBlockBytes for a sink.
class ExportBuffer {
public:
    explicit ExportBuffer(const ByteSink& sink);

    // Room for size more bytes, to be filled and then taken with added(size).
    char* reserve(std::size_t size);
    void added(std::size_t size);
    void append(std::string_view bytes);
    // Passes what is gathered to the sink.
    void flush();

private:
    const ByteSink& sink_;
    std::vector<char> block_;
    std::size_t filled_ = 0;
};

// Writes an export of log to path: write is given a sink that writes to a temporary file beside
// path, which is put in place of path only when write has returned and the log's indexed bytes
// are still as they were indexed (it may have grown). The log's own file is refused with
// ExportTargetIsLog, also under another name or through a link. Fails with the file-create error
// naming path, with FileChanged, or with whatever write fails with (SearchCancelled); a failure
// leaves path as it was.
void writeExportFile(const std::string& path, const LogIndex& log,
                     const std::function<void(const ByteSink&)>& write);

}  // namespace veltrace
