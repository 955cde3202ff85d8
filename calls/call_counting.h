#pragma once

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "log/calls/call_membership.h"
#include "log/calls/call_table.h"
#include "log/index/positions.h"

namespace veltrace {
class LogIndex;
}

// Groups the open log's messages into calls in short steps from the event loop, so that the
// windows stay painted and a reload or another log can come at any time: each step reads the log
// that is open at that moment, and nothing of the log is held from one step to the next. A log
// that grows is counted on, not again.
class CallCounting : public QObject {
    Q_OBJECT
public:
    using LogSource = std::function<const veltrace::LogIndex*()>;

    explicit CallCounting(LogSource log, QObject* parent = nullptr);

    // The open log was replaced, or the rules changed: counts from the first message again.
    void start();
    void setRules(const veltrace::CallRules& rules);
    // The log grew and its messages from changed on may read differently: the calls they touch
    // are counted on at once when the count was complete, so that whatever filters the new
    // messages next finds their calls; otherwise the running count takes them in. Fails with
    // FileChanged.
    void countGrowth(veltrace::MessageNumber changed);

    bool running() const { return timer_.isActive(); }
    // Every message of the log was counted.
    bool complete() const { return complete_; }
    std::size_t countedMessages() const { return table_->settledMessages(); }

    const veltrace::CallTable& table() const { return *table_; }
    // The calls (by number) added or changed since this was last asked.
    std::vector<std::uint32_t> takeChangedCalls() { return table_->takeChangedCalls(); }
    // For a call term of a query (call:N..M, call.state:..., call.cause:...): whether the message
    // belongs to a call that it asks for, as counted.
    bool holds(const veltrace::QueryNode& term, veltrace::MessageNumber message,
               std::string_view bytes);
    // The number (from 0) of the call a message of the open log belongs to, as counted.
    std::optional<std::size_t> callOf(const veltrace::LogIndex& log,
                                      veltrace::MessageNumber message) const;

    // How long a step counts before it lets the event loop run.
    static constexpr int kStepMilliseconds = 25;

signals:
    // Calls were added or changed (takeChangedCalls of the table tells which).
    void progressed();
    // Every message was counted, at the end of a count in steps.
    void finished();
    // The log could not be read as it was indexed; counting stopped.
    void logUnreadable();

private:
    void step();
    void tableChanged();

    LogSource log_;
    QTimer timer_;
    std::unique_ptr<veltrace::CallTable> table_;
    // Made anew from the table as it stands when first asked after a change.
    std::optional<veltrace::CallMembership> membership_;
    bool complete_ = false;
};
