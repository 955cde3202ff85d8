/*
 * Gathers export bytes into blocks for a sink, and writes an export through a file that replaces
 * its target. Callers either write in place with the reserve then added pair, or copy with append.
 * flush hands on what is gathered. writeExportFile refuses the open log as target, runs the
 * writer, rechecks the log, and only then commits.
 */
#include "log/export/log_export.h"

#include <sys/stat.h>

#include <cstring>

#include "common/replacing_file.h"
#include "log/search/message_search.h"

namespace veltrace {

ExportBuffer::ExportBuffer(const ByteSink& sink) : sink_(sink), block_(kSearchBlockBytes) {}

char* ExportBuffer::reserve(std::size_t size) {
    // When room is short, what is gathered goes out first. The block grows only for a single piece
    // larger than itself, and it keeps that larger size from then on.
    if (block_.size() - filled_ < size) {
        flush();
        if (block_.size() < size) {
            block_.resize(size);
        }
    }
    return block_.data() + filled_;
}

void ExportBuffer::added(std::size_t size) {
    filled_ += size;
}

void ExportBuffer::append(std::string_view bytes) {
    std::memcpy(reserve(bytes.size()), bytes.data(), bytes.size());
    added(bytes.size());
}

void ExportBuffer::flush() {
    if (filled_ > 0) {
        sink_(std::string_view(block_.data(), filled_));
        filled_ = 0;
    }
}

void writeExportFile(const std::string& path, const LogIndex& log,
                     const std::function<void(const ByteSink&)>& write) {
    struct stat target {};
    // A path that cannot be stat'ed, such as one not yet created, cannot be the log and passes.
    if (::stat(path.c_str(), &target) == 0 && log.isOpenFile(target)) {
        throw ExportTargetIsLog(
            formatText("%s is the open log: choose another file to write to.", path));
    }
    ReplacingFile file(path);
    write([&file](std::string_view bytes) { file.write(bytes); });
    // Whatever write read, a file of bytes from two versions of the log is never kept.
    log.checkUnchanged();
    file.commit();
}

}  // namespace veltrace
