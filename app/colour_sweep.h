#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace veltrace {
class LogIndex;
class RowColouring;
}  // namespace veltrace

// Works out the colour rules' colour of every message of the open log, front to back, in short
// steps from the event loop, so that the overview can show them all while the windows stay
// responsive. Each step reads the log that is open at that moment and goes on from where the
// colours end; new rules, another log or a growth move that back, so a change that comes
// between two steps restarts the work where it must, and nothing of the log is held from one
// step to the next.
class ColourSweep : public QObject {
    Q_OBJECT
public:
    using LogSource = std::function<const veltrace::LogIndex*()>;

    // colouring and the logs that log gives outlive the sweep.
    ColourSweep(veltrace::RowColouring& colouring, LogSource log, QObject* parent = nullptr);

    // Goes on once the change that asked for it is over: a new log is then in place together
    // with its forgotten colours.
    void wake() { timer_.start(); }
    bool running() const { return timer_.isActive(); }

    // How long a step works before it lets the event loop run.
    static constexpr int kStepMilliseconds = 20;

signals:
    // Some more messages have their colours.
    void progressed();
    // The log could not be read as it was indexed; the sweep stopped until it is woken again.
    void logUnreadable();

private:
    void step();

    veltrace::RowColouring& colouring_;
    LogSource log_;
    QTimer timer_;
};
