#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// Keeps the open log still while work reads it. Work that reads the log may let the event loop
// run (a progress window), and in that time the file may change on disk, a read may fail or the
// user may open another log: each waits until no work runs, and is then acted on from the event
// loop, once the handler that ran the work has returned. A load counts as work too.
class LogWorkGuard : public QObject {
    Q_OBJECT
public:
    struct Actions {
        // Acts on what became of the file (readFailed: a read found the bytes changed); false
        // when the log shown is still not the file as it is now (the user cancelled a reload).
        std::function<bool(bool readFailed)> actOnChange;
        // Opens the log at path in place of the open one.
        std::function<void(const QString& path)> open;
        // The log was read again because it changed under work, which then ran again.
        std::function<void()> ranAgain;
    };

    // window shows the errors of what is acted on later.
    LogWorkGuard(QWidget* window, Actions actions);

    // Runs work; when the file changed under it (it threw FileChanged), the change is acted on
    // after it and again() runs on the log as read anew. Returns whether work ran to its end.
    bool run(const std::function<void()>& work, std::function<void()> again);
    // The file may have changed, or a read of it failed: acted on now, or once no work runs.
    void changeNoticed(bool readFailed);
    // Whether the log at path must wait to be opened: it does while work runs, and is then
    // opened through Actions::open.
    bool openLater(const QString& path);
    // Whether work or a load is running.
    bool busy() const { return running_ > 0; }

    // A load of the log: counts as running work for as long as it lives.
    class Loading {
    public:
        explicit Loading(LogWorkGuard& guard) : guard_(guard) { ++guard_.running_; }
        ~Loading() { --guard_.running_; }
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;

    private:
        LogWorkGuard& guard_;
    };

    // Acts on what waited for the work that just ended, once the event loop runs again.
    void lookAtWaiting();

private:
    void actOnWaitingChange();

    QWidget* window_;
    Actions actions_;
    int running_ = 0;
    bool changeWaiting_ = false;
    bool readFailedWhileWaiting_ = false;
    std::function<void()> againAfterChange_;
    QString openWaiting_;
};
