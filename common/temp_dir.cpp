/*
 * Finds or creates the per-user temporary folder and refuses an existing one that is not private
 * to the user.
 */
#include "common/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/error.h"

namespace veltrace {

namespace {

std::string systemTempPath() {
    std::string path = "/tmp";
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
        path = tmpdir;
    }
    // "/tmp/" becomes "/tmp" so the join below has one slash; a lone "/" is kept.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool isPrivateFolder(const std::string& folder) {
    // lstat rather than stat, so a symbolic link in the folder's place is refused, not followed.
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string getTempDir(std::string_view errorFormat) {
    const std::string folder =
        systemTempPath() + "/veltrace-" + std::to_string(static_cast<unsigned long>(::geteuid()));
    // On EEXIST the check below decides whether the existing entry may be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw Error(formatText(errorFormat, folder));
    }
    if (!isPrivateFolder(folder)) {
        throw Error(formatText(errorFormat, folder));
    }
    return folder + "/";
}

}  // namespace veltrace
