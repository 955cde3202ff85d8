/*
 * Opens a descriptor for a folder or a lock file and takes an exclusive, non-blocking flock on it.
 * tryTakeAll takes several such locks in order. On the first refusal it releases every listed
 * lock, which skips those it does not hold.
 */
#include "scripting/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "common/error.h"

namespace veltrace {

namespace {

// A folder is opened read-only. Otherwise a file is opened or made with mode 0600, and O_NOFOLLOW
// refuses a symbolic link at path.
int openLockTarget(const std::string& path) {
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        return folder;
    }
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

RunLock::RunLock(const std::string& path) : fd_(openLockTarget(path)) {
    if (!fd_) {
        throw Error(fileCreateErrorText(path));
    }
}

bool RunLock::tryTake() {
    // An interrupted flock is retried; any other failure, such as the lock being held elsewhere,
    // ends the loop with held_ false.
    while (!held_) {
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
        } else if (errno != EINTR) {
            break;
        }
    }
    return held_;
}

void RunLock::release() {
    if (held_) {
        ::flock(fd_.get(), LOCK_UN);
        held_ = false;
    }
}

bool tryTakeAll(std::initializer_list<RunLock*> locks) {
    for (RunLock* lock : locks) {
        if (!lock->tryTake()) {
            // Releases every lock in the list, including one held before this call.
            for (RunLock* taken : locks) {
                taken->release();
            }
            return false;
        }
    }
    return true;
}

}  // namespace veltrace
