#pragma once

#include <initializer_list>
#include <string>

#include "common/unique_fd.h"

// The one script run at a time of all copies of the program a user has started: their runs
// share the batch file in the script folder and the output file in the private temporary
// folder, so a run waits until the runs that share either have shown their output instead of
// rewriting the files in use.
namespace veltrace {

// Receives the lock of the output file, beside it in the private temporary folder.
inline constexpr char kRunLockFileName[] = "temp_awk.lock";

class RunLock {
public:
    // Opens the lock of path: a folder is locked itself, a file is made when missing. Fails
    // with the file-create error naming path.
    explicit RunLock(const std::string& path);

    // Takes the lock when no other run holds it; true once it is held. The lock is held until
    // it is released, this object goes, or the program ends.
    bool tryTake();
    void release();

private:
    UniqueFd fd_;
    bool held_ = false;
};

// Takes every lock or none: true when all are held. Never holding one while it waits for
// another, two runs that need the same locks cannot wait for each other for ever.
bool tryTakeAll(std::initializer_list<RunLock*> locks);

}  // namespace veltrace
