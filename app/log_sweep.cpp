/*
 * Runs a step function from a zero-interval timer, each call bounded to about kStepMilliseconds.
 * The timer stops when there is no log, when the work is done or when the log cannot be read.
 */
#include "app/log_sweep.h"

#include <QElapsedTimer>

#include "log/index/log_index.h"

LogSweep::LogSweep(LogSource log, Step step, Reached reached, QObject* parent)
    : QObject(parent), log_(std::move(log)), step_(std::move(step)), reached_(std::move(reached)) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &LogSweep::step);
}

void LogSweep::step() {
    const veltrace::LogIndex* log = log_();
    if (log == nullptr) {
        timer_.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // The count taken before the step tells afterwards whether the step came further.
    const std::size_t before = reached_();
    std::optional<bool> done;
    try {
        done = step_(*log, [&clock] { return clock.elapsed() < kStepMilliseconds; });
    } catch (const veltrace::Error&) {
        timer_.stop();
        emit logUnreadable();
        return;
    }
    // A step with no work to do returns nothing, which counts as done.
    if (done.value_or(true)) {
        timer_.stop();
    }
    if (reached_() != before) {
        emit progressed();
    }
}
