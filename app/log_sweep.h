#pragma once

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <optional>

namespace veltrace {
class LogIndex;
}  // namespace veltrace

// Work over every message of the open log (the colour rules' colours, the matches of Find), done
// front to back in short steps from the event loop, so that the windows stay responsive. Each
// step reads the log that is open at that moment and goes on from where the work ended; new
// work, another log or a growth move that back, so a change that comes between two steps
// restarts the work where it must, and nothing of the log is held from one step to the next.
class LogSweep : public QObject {
    Q_OBJECT
public:
    using LogSource = std::function<const veltrace::LogIndex*()>;
    // Works on log while goOn says so: whether all is done, or nothing when there is no work.
    using Step = std::function<std::optional<bool>(const veltrace::LogIndex& log,
                                                   const std::function<bool()>& goOn)>;
    // How far the work has come.
    using Reached = std::function<std::size_t()>;

    // The logs that log gives outlive the sweep.
    LogSweep(LogSource log, Step step, Reached reached, QObject* parent = nullptr);

    // Goes on once the change that asked for it is over: a new log is then in place together
    // with the work forgotten for it.
    void wake() { timer_.start(); }
    bool running() const { return timer_.isActive(); }

    // How long a step works before it lets the event loop run.
    static constexpr int kStepMilliseconds = 20;

signals:
    // The work came further.
    void progressed();
    // The log could not be read as it was indexed; the sweep stopped until it is woken again.
    void logUnreadable();

private:
    void step();

    LogSource log_;
    Step step_;
    Reached reached_;
    QTimer timer_;
};
