#pragma once

#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace veltrace {
class RunLock;
}

// How a script run ended.
struct ScriptRunOutcome {
    bool started = false;
    bool cancelled = false;
    std::optional<int> exitStatus;  // nothing when a signal ended the shell
    std::string errorOutput;        // the first part of what the shell and gawk wrote there

    // Whether the user must be told: gawk missing, a failed script or any error output. A run
    // the user cancelled is no failure of its own.
    bool failed() const {
        return started && (!errorOutput.empty() || (!cancelled && exitStatus != 0));
    }
};

// Runs "/bin/sh batchFile" in folder, in a process group of its own, and returns when it has
// ended. A run that lasts more than a moment waits in a modal progress window, which keeps the
// program's windows painted and whose Cancel ends the whole process group, gawk included. The
// group also ends when the program ends during the run.
ScriptRunOutcome runBatchFile(const QString& batchFile, const QString& folder, QWidget* parent);

// Takes both locks of a script run, waiting while another copy of the program holds either in a
// modal window that names the wait and offers Cancel. False when the user cancelled the wait.
bool waitForRunLocks(veltrace::RunLock& first, veltrace::RunLock& second, QWidget* parent);
