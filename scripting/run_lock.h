#pragma once

#include <string>

#include "common/unique_fd.h"

// The one script run at a time of all copies of the program a user has started: their runs
// share the batch file and the output file, so a second run waits until the first has shown its
// output instead of overwriting the files in use.
namespace veltrace {

// Receives the lock, beside the output file in the private temporary folder.
inline constexpr char kRunLockFileName[] = "temp_awk.lock";

class RunLock {
public:
    // Opens (creating it when missing) the lock file; fails with the file-create error naming
    // path.
    explicit RunLock(const std::string& path);

    // Takes the lock when no other run holds it; true once it is held. The lock is held until
    // this object goes, or the program ends.
    bool tryTake();

private:
    UniqueFd fd_;
    bool held_ = false;
};

}  // namespace veltrace
