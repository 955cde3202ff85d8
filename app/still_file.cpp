/*
 * Checks the file's state every 20 ms and restarts the timer whenever the state differs from the
 * last one seen. It returns true only after kFileStillFor passes without a change. Each pass
 * reports elapsed against target time, and a false report ends the wait.
 */
#include "app/still_file.h"

#include <QElapsedTimer>
#include <QThread>
#include <optional>

#include "app/disk_file_state.h"
#include "app/load_progress.h"

namespace {
constexpr unsigned long kLookEveryMilliseconds = 20;
}

bool waitUntilFileIsStill(const std::string& path, LoadProgress& progress) {
    const auto stillFor = static_cast<std::uint64_t>(kFileStillFor.count());
    std::optional<DiskFileState> seen = DiskFileState::of(path);
    QElapsedTimer still;
    still.start();
    while (static_cast<std::uint64_t>(still.elapsed()) < stillFor) {
        if (!progress.report(static_cast<std::uint64_t>(still.elapsed()), stillFor)) {
            return false;
        }
        QThread::msleep(kLookEveryMilliseconds);
        std::optional<DiskFileState> now = DiskFileState::of(path);
        // A missing file is a state too: appearing or vanishing restarts the wait, while staying
        // absent counts as still.
        if (now != seen) {
            seen = now;
            still.restart();
        }
    }
    return true;
}
