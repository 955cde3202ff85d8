#include "scripting/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "common/error.h"

namespace veltrace {

RunLock::RunLock(const std::string& path)
    : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (!fd_) {
        throw Error(fileCreateErrorText(path));
    }
}

bool RunLock::tryTake() {
    while (!held_) {
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
        } else if (errno != EINTR) {
            break;
        }
    }
    return held_;
}

}  // namespace veltrace
