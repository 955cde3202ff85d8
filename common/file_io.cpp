/*
 * Wraps POSIX calls to open a regular file with checks, read or write a whole file, and read at an
 * offset. Each loop retries on EINTR. Open and read failures surface as FileOpenError naming the
 * path, and write failures as Error with the file-create text.
 */
#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/error.h"
#include "common/unique_fd.h"

namespace veltrace {

// open or fstat failing reports errno. A directory reports EISDIR, and anything else that is not a
// regular file (FIFO, device) reports "Not a regular file".
UniqueFd openRegularFile(const std::string& path, struct stat& info) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd || ::fstat(fd.get(), &info) != 0) {
        throw fileOpenError(path, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throw fileOpenError(path, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileOpenError(path, "Not a regular file");
    }
    return fd;
}

std::string readWholeFile(const std::string& path) {
    struct stat info {};
    const UniqueFd fd = openRegularFile(path, info);
    std::string text;
    // The size from fstat is only a first guess: reading stops when read returns 0, so a file that
    // shrank ends short through the final resize.
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        // This also covers an empty or growing file, which is read in further 64 KiB steps.
        if (filled == text.size()) {
            text.resize(text.size() + 65536);  // the file may have grown since fstat
        }
        const ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw fileOpenError(path, errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
    return text;
}

void writeWholeFile(const std::string& path, std::string_view text) {
    // O_TRUNC replaces any earlier content; the 0666 mode is narrowed by the process umask.
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd) {
        throw Error(fileCreateErrorText(path));
    }
    while (!text.empty()) {
        const ssize_t put = ::write(fd.get(), text.data(), text.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes is taken as failure, so the loop cannot spin forever.
        if (put <= 0) {
            throw Error(fileCreateErrorText(path));
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
}

// Short at end of file: with a 100-byte file, offset 90 and size 20 give 10. A read error returns
// -1 even after some bytes were read.
ssize_t readAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got =
            ::pread(fd, into + filled, size - filled, static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(filled);
}

}  // namespace veltrace
