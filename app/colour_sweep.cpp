/*
 * Runs RowColouring::sweep in slices from a zero-interval QTimer: each timeout works until
 * kStepMilliseconds have passed, and the timer stops when log_ gives no log, colouring is
 * inactive, the sweep reports done or the log fails to read.
 */
#include "app/colour_sweep.h"

#include <QElapsedTimer>

#include "log/index/log_index.h"
#include "log/search/colour_rules.h"

ColourSweep::ColourSweep(veltrace::RowColouring& colouring, LogSource log, QObject* parent)
    : QObject(parent), colouring_(colouring), log_(std::move(log)) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ColourSweep::step);
}

void ColourSweep::step() {
    const veltrace::LogIndex* log = log_();
    if (log == nullptr || !colouring_.active()) {
        timer_.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const veltrace::MessageNumber before = colouring_.swept();
    bool done = false;
    try {
        done = colouring_.sweep(*log, [&clock] { return clock.elapsed() < kStepMilliseconds; });
    } catch (const veltrace::Error&) {
        timer_.stop();
        emit logUnreadable();
        return;
    }
    if (done) {
        timer_.stop();
    }
    // Comparing swept() before and after keeps progressed quiet for slices that coloured nothing.
    if (colouring_.swept() != before) {
        emit progressed();
    }
}
