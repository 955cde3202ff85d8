#include "common/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "common/error.h"

namespace veltrace {

namespace {

// A hidden name beside path that no file has yet: ".NAME.XXXXXX" in the same folder, so that
// the rename stays within one file system.
std::string temporaryNameBeside(const std::string& path, unsigned long long salt) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%06llx", salt & 0xFFFFFF);
    return folder + "." + name + suffix;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {
    std::random_device seed;
    std::mt19937_64 salts(seed());
    // Created as any new file is, with the permissions the user's umask leaves.
    for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
        tempPath_ = temporaryNameBeside(path_, salts());
        fd_ = UniqueFd(::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd_ && errno != EEXIST) {
            break;
        }
    }
    if (!fd_) {
        tempPath_.clear();
        fail();
    }
}

ReplacingFile::~ReplacingFile() {
    if (!committed_ && !tempPath_.empty()) {
        fd_.reset();
        ::unlink(tempPath_.c_str());
    }
}

void ReplacingFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            fail();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ReplacingFile::commit() {
    // A write the disk could not take shows at the latest here, before the file is put in place.
    if (::fsync(fd_.get()) != 0) {
        fail();
    }
    fd_.reset();
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        fail();
    }
    committed_ = true;
}

void ReplacingFile::fail() const {
    throw Error(fileCreateErrorText(path_));
}

}  // namespace veltrace
