#include "scripting/script_run.h"

#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

#include "gui/caption_room.h"
#include "gui/error_report.h"
#include "scripting/group_watch.h"
#include "scripting/run_lock.h"

namespace {

// Short runs end before a progress window would only flicker.
constexpr int kQuietWaitMs = 200;
// A script may write without end to its error output; the warning shows only its start.
constexpr std::size_t kKeptErrorOutput = 64 * 1024;

void keepErrorOutput(QProcess& process, std::string& kept) {
    const QByteArray chunk = process.readAllStandardError();
    const std::size_t room = kKeptErrorOutput - std::min(kKeptErrorOutput, kept.size());
    kept.append(chunk.constData(), std::min(room, static_cast<std::size_t>(chunk.size())));
}

// A modal window that shows at once, without a bar: a run's length is unknown, and a busy bar
// repaints without pause, taking a processor core that gawk could use.
void prepareWaitWindow(QProgressDialog& window, const char* name) {
    window.setObjectName(name);
    window.setWindowTitle(QString::fromUtf8(veltrace::kApplicationTitle));
    veltrace::makeRoomForCaption(&window);
    auto* bar = new QProgressBar(&window);
    window.setBar(bar);
    bar->hide();
    window.setWindowModality(Qt::ApplicationModal);
    window.setMinimumDuration(0);
}

void waitWithProgressWindow(QProcess& process, pid_t group, ScriptRunOutcome& outcome,
                            QWidget* parent) {
    QProgressDialog progress("Running ...", "Cancel", 0, 1, parent);
    prepareWaitWindow(progress, "ScriptRunProgress");
    QObject::connect(&process, &QProcess::finished, &progress, &QProgressDialog::accept);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        outcome.cancelled = true;
        ::kill(-group, SIGKILL);
    });
    progress.exec();
    // The wait ends early only when the program is ending: the run must not outlive it.
    if (process.state() != QProcess::NotRunning) {
        ::kill(-group, SIGKILL);
        process.waitForFinished(-1);
    }
}

}  // namespace

ScriptRunOutcome runBatchFile(const QString& batchFile, const QString& folder, QWidget* parent) {
    ScriptRunOutcome outcome;
    QProcess process;
    process.setProgram("/bin/sh");
    process.setArguments({batchFile});
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    // Logs are 8-bit text: in a UTF-8 locale gawk warns about every Latin-1 byte and counts
    // characters where the viewer's columns count bytes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    process.setProcessEnvironment(environment);
    // A group of its own, so that Cancel ends gawk too and not only the shell; its watcher ends
    // it when the program ends, in whatever way.
    veltrace::prepareGroupWatch();
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        veltrace::startGroupWatcher();
    });
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [&] { keepErrorOutput(process, outcome.errorOutput); });

    process.start();
    if (!process.waitForStarted(-1)) {
        return outcome;
    }
    outcome.started = true;
    const auto group = static_cast<pid_t>(process.processId());
    if (!process.waitForFinished(kQuietWaitMs)) {
        waitWithProgressWindow(process, group, outcome, parent);
    }
    keepErrorOutput(process, outcome.errorOutput);
    if (process.exitStatus() == QProcess::NormalExit) {
        outcome.exitStatus = process.exitCode();
    }
    return outcome;
}

bool waitForRunLocks(veltrace::RunLock& first, veltrace::RunLock& second, QWidget* parent) {
    if (veltrace::tryTakeAll({&first, &second})) {
        return true;
    }
    QProgressDialog waiting("Waiting for the script run of another Veltrace window to end ...",
                            "Cancel", 0, 1, parent);
    prepareWaitWindow(waiting, "ScriptRunWaiting");
    // The locks give no notice when they are released: a look every tenth of a second costs
    // nothing and keeps the wait short.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &waiting, [&] {
        if (veltrace::tryTakeAll({&first, &second})) {
            waiting.accept();
        }
    });
    poll.start(100);
    return waiting.exec() == QDialog::Accepted && veltrace::tryTakeAll({&first, &second});
}
