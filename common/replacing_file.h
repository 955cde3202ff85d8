#pragma once

#include <string>
#include <string_view>

#include "common/unique_fd.h"

namespace veltrace {

// A file written under a temporary name in the folder of path and put in place of path only when
// it is whole: until commit, and after a failure, nothing under path has changed (an older file
// there stays as it was), and the temporary file is removed when this is destroyed.
class ReplacingFile {
public:
    // Creates the temporary file; fails with the file-create error naming path.
    explicit ReplacingFile(std::string path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Appends bytes; fails with the file-create error naming path.
    void write(std::string_view bytes);
    // Flushes the file to disk and renames it to path.
    void commit();

private:
    [[noreturn]] void fail() const;

    std::string path_;
    std::string tempPath_;
    UniqueFd fd_;
    bool committed_ = false;
};

}  // namespace veltrace
