#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

// A file at a path as a stat tells it: which file, how long, when last written. Two states that
// are equal belong to the same file and the same write, as far as the file system can tell.
struct DiskFileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const DiskFileState& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }

    // Nothing when there is no file at path.
    static std::optional<DiskFileState> of(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            return std::nullopt;
        }
        return DiskFileState{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }
};
