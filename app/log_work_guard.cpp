/*
 * Counts running work and loads in running_, and while that count is above zero holds back file
 * changes, failed reads and opens. When the count drops, lookAtWaiting queues what was held to the
 * event loop, so it never runs inside the handler that ran the work. A change found by work that
 * threw FileChanged is kept together with the work's again().
 */
#include "app/log_work_guard.h"

#include <QWidget>
#include <utility>

#include "gui/error_report.h"
#include "log/index/log_index.h"

LogWorkGuard::LogWorkGuard(QWidget* window, Actions actions)
    : QObject(window), window_(window), actions_(std::move(actions)) {}

bool LogWorkGuard::run(const std::function<void()>& work, std::function<void()> again) {
    bool changedUnder = false;
    ++running_;
    try {
        work();
    } catch (const veltrace::FileChanged&) {
        changedUnder = true;
    } catch (...) {
        // The count is lowered before the exception leaves, so the guard never stays busy after
        // failed work.
        --running_;
        lookAtWaiting();
        throw;
    }
    --running_;
    if (changedUnder) {
        changeWaiting_ = true;
        readFailedWhileWaiting_ = true;
        againAfterChange_ = std::move(again);
    }
    lookAtWaiting();
    return !changedUnder;
}

void LogWorkGuard::changeNoticed(bool readFailed) {
    if (busy()) {
        changeWaiting_ = true;
        readFailedWhileWaiting_ = readFailedWhileWaiting_ || readFailed;
        return;
    }
    // Acting on the change runs as work itself, so a change noticed meanwhile waits for it to end.
    run([this, readFailed] { actions_.actOnChange(readFailed); }, {});
}

bool LogWorkGuard::openLater(const QString& path) {
    if (!busy()) {
        return false;
    }
    openWaiting_ = path;
    return true;
}

void LogWorkGuard::lookAtWaiting() {
    if (busy()) {
        return;
    }
    if (!openWaiting_.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this, path = std::exchange(openWaiting_, {})] {
                veltrace::runGuarded(window_, [this, &path] { actions_.open(path); });
            },
            Qt::QueuedConnection);
    }
    if (!changeWaiting_) {
        return;
    }
    changeWaiting_ = false;
    // Acted on once the handler that ran the work has returned, so that it never finds the log
    // changed under it either.
    QMetaObject::invokeMethod(
        this, [this] { veltrace::runGuarded(window_, [this] { actOnWaitingChange(); }); },
        Qt::QueuedConnection);
}

void LogWorkGuard::actOnWaitingChange() {
    const bool readFailed = std::exchange(readFailedWhileWaiting_, false);
    const std::function<void()> again = std::exchange(againAfterChange_, {});
    // Other work may have started before this queued call ran: the change then waits again,
    // merging the failed-read flag.
    if (busy()) {
        changeWaiting_ = true;
        readFailedWhileWaiting_ = readFailedWhileWaiting_ || readFailed;
        againAfterChange_ = again;
        return;
    }
    bool current = false;
    // Changed once more while it is acted on: again() waits for the next look.
    const bool acted = run([&] { current = actions_.actOnChange(readFailed); }, again);
    // again() runs only when acting on the change ran to its end and the log shown is the file as
    // it is now.
    if (acted && current && again) {
        again();
        actions_.ranAgain();
    }
}
