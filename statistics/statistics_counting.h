#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "log/statistics/log_statistics.h"
#include "statistics/protocol_hierarchy.h"

class MessageFilter;

namespace veltrace {
class LogIndex;
}

// Counts the messages a list shows, in short steps from the event loop, so that the windows stay
// painted and a reload or a new filter can come at any time: each step reads the log that is
// open at that moment and stops at once when the list's rows no longer belong to it. Nothing of
// the log is held from one step to the next but the number of rows counted. A growing log is
// counted on, not again.
class StatisticsCounting : public QObject {
    Q_OBJECT
public:
    using LogSource = std::function<const veltrace::LogIndex*()>;

    StatisticsCounting(LogSource log, const MessageFilter* rows, QObject* parent = nullptr);

    // Counts the rows from the first again, with a chart cut and stacked as slicing says.
    void start(veltrace::ChartSlicing slicing);
    // Rows were added at the end, and the last messages may read differently: counts on from
    // the last rows whose messages could not change, keeping what was counted before them.
    void countGrowth();
    // Stops counting; what was counted stays.
    void cancel();

    bool running() const { return timer_.isActive(); }
    // Every row of the list was counted.
    bool complete() const { return complete_; }
    std::size_t countedRows() const { return next_; }
    std::size_t totalRows() const;

    const veltrace::StatisticsCounter& counter() const { return *counter_; }
    const veltrace::ProtocolHierarchy& hierarchy() const { return *hierarchy_; }
    // The message of the row counted as number counted (from 0), while the rows are those
    // counted; none otherwise.
    std::optional<std::size_t> messageOfCounted(std::uint64_t counted) const;

    // How long a step counts before it lets the event loop run: kStepLength, or as set. A step
    // looks at the clock every kRowsBetweenLooks messages it reads, so a step of no time reads
    // that many.
    static constexpr std::chrono::milliseconds kStepLength{25};
    static constexpr unsigned kRowsBetweenLooks = 256;
    void setStepLength(std::chrono::milliseconds length) { stepLength_ = length; }

signals:
    // Some more rows were counted.
    void progressed();
    // Every row was counted.
    void finished();
    // The log could not be read as it was indexed; counting stopped.
    void logUnreadable();

private:
    // A message's row is final once this many messages follow it: its summary line lies at
    // most two messages below it, so bytes appended after them cannot change it.
    static constexpr std::size_t kFinalAfter = 3;

    void step();
    // Keeps the counts so far as those of rows that never change.
    void keepFinal();

    LogSource log_;
    const MessageFilter* rows_;
    QTimer timer_;
    std::chrono::milliseconds stepLength_ = kStepLength;
    std::unique_ptr<veltrace::StatisticsCounter> counter_;
    std::unique_ptr<veltrace::ProtocolHierarchy> hierarchy_;
    std::size_t next_ = 0;  // the first row not counted yet
    bool complete_ = false;
    // The counts of the rows before finalRows_, whose messages were final when counted; kept
    // once a count reaches rows that may still change.
    veltrace::StatisticsCounter finalCounter_;
    veltrace::ProtocolHierarchy finalHierarchy_;
    std::size_t finalRows_ = 0;
    bool finalKept_ = false;
};
