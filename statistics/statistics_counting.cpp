/*
 * Counts the list's rows in steps driven by a timer, feeding each row's summary line to a
 * StatisticsCounter and a ProtocolHierarchy. start begins a fresh count; step reads summary lines
 * from the row at next_, stops after about stepLength_, and the zero-interval timer runs it again
 * until every row is counted. Just before the log's last kFinalAfter messages are counted, a copy
 * of both counts and the row position is kept, so countGrowth can go back to it and count on from
 * there when rows are added.
 */
#include "statistics/statistics_counting.h"

#include "gui/message_filter.h"
#include "log/index/log_index.h"

StatisticsCounting::StatisticsCounting(LogSource log, const MessageFilter* rows, QObject* parent)
    : QObject(parent),
      log_(std::move(log)),
      rows_(rows),
      counter_(std::make_unique<veltrace::StatisticsCounter>()),
      hierarchy_(std::make_unique<veltrace::ProtocolHierarchy>()) {
    // A zero interval runs step again whenever the event loop is idle, so events are handled
    // between steps.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &StatisticsCounting::step);
}

void StatisticsCounting::start(veltrace::ChartSlicing slicing) {
    counter_ = std::make_unique<veltrace::StatisticsCounter>(slicing);
    hierarchy_ = std::make_unique<veltrace::ProtocolHierarchy>();
    next_ = 0;
    complete_ = false;
    finalKept_ = false;
    // The first step runs once the change that asked for the count is over: a new log is then
    // in place together with its rows.
    timer_.start();
}

// With a copy kept, every row from finalRows_ on is counted again; without one, counting goes on
// from next_.
void StatisticsCounting::countGrowth() {
    if (finalKept_) {
        // The counter keeps its place, so that a chart drawing it stays with it.
        *counter_ = finalCounter_;
        *hierarchy_ = finalHierarchy_;
        next_ = finalRows_;
        finalKept_ = false;
    }
    complete_ = false;
    timer_.start();
}

// Copies rather than moves, since counting continues on counter_ and hierarchy_.
void StatisticsCounting::keepFinal() {
    finalCounter_ = *counter_;
    finalHierarchy_ = *hierarchy_;
    finalRows_ = next_;
    finalKept_ = true;
}

void StatisticsCounting::cancel() {
    timer_.stop();
}

std::size_t StatisticsCounting::totalRows() const {
    return rows_->count();
}

// Only rows already counted have a message; a later row gives none.
std::optional<std::size_t> StatisticsCounting::messageOfCounted(std::uint64_t counted) const {
    if (counted >= next_ || counted >= rows_->count()) {
        return std::nullopt;
    }
    return rows_->messageAt(static_cast<std::size_t>(counted));
}

void StatisticsCounting::step() {
    const veltrace::LogIndex* log = log_();
    const std::size_t total = rows_->count();
    if (log == nullptr || rows_->messageCount() != log->messageCount()) {
        // The rows are those of another log; the count starts again when they are replaced.
        timer_.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Messages from firstNotFinal on are the log's last kFinalAfter; a log with fewer has all its
    // messages there.
    const std::size_t firstNotFinal =
        log->messageCount() > kFinalAfter ? log->messageCount() - kFinalAfter : 0;
    if (next_ < total) {
        unsigned sinceLook = 0;
        try {
            // Walks the log from the next row's message; only messages equal to the next row's are
            // counted, so ones the rows leave out are passed over. The clock is read only every
            // kRowsBetweenLooks lines, and returning false ends the walk.
            log->forEachSummaryLine(veltrace::MessageNumber(rows_->messageAt(next_)),
                                    [&](veltrace::MessageNumber number, std::string_view summary) {
                                        const std::size_t message = number.value;
                                        if (message == rows_->messageAt(next_)) {
                                            // Kept just before the first final message is counted,
                                            // so the copy holds exactly the rows before it.
                                            if (!finalKept_ && message >= firstNotFinal) {
                                                keepFinal();
                                            }
                                            counter_->add(summary, log->dayOf(number));
                                            hierarchy_->add(summary);
                                            ++next_;
                                        }
                                        if (++sinceLook == kRowsBetweenLooks) {
                                            sinceLook = 0;
                                            if (clock.elapsed() >= stepLength_.count()) {
                                                return false;
                                            }
                                        }
                                        return next_ < total;
                                    });
        } catch (const veltrace::FileChanged&) {
            timer_.stop();
            emit logUnreadable();
            return;
        }
    }
    if (next_ >= total) {
        // A count that never reached a final message still keeps a copy, so countGrowth always has
        // one after a finished count.
        if (!finalKept_) {
            keepFinal();
        }
        timer_.stop();
        complete_ = true;
        emit progressed();
        emit finished();
        return;
    }
    emit progressed();
}
