#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Which messages a list shows, and in which rows: every message in its own row, or, while a
// filter is set, only the messages it keeps, in list order. A mapping over the one list of the
// log, so every view of it (the message list and any other window) shows the same messages.
class MessageFilter : public QObject {
    Q_OBJECT
public:
    explicit MessageFilter(QObject* parent = nullptr) : QObject(parent) {}

    // No filter: every one of messageCount messages is shown.
    void reset(std::size_t messageCount);
    // The log grew to messageCount messages; those from firstChanged on may read differently.
    // Without a filter the new ones are shown; a filter shows newlyKept (ascending, from
    // firstChanged on) in place of the rows it kept from firstChanged on. Tells grown() when the
    // rows shown so far stay, else changed().
    void grow(std::size_t messageCount, std::size_t firstChanged,
              std::vector<std::uint32_t> newlyKept);
    // Only these messages are shown; they ascend and lie below the message count.
    void keepOnly(std::vector<std::uint32_t> messages);

    bool active() const { return active_; }
    std::size_t messageCount() const { return messageCount_; }
    // Number of rows shown.
    std::size_t count() const { return active_ ? shown_.size() : messageCount_; }
    // The message shown in row (row < count()).
    std::size_t messageAt(std::size_t row) const { return active_ ? shown_[row] : row; }
    // The row that shows message, or nothing when the filter hides it.
    std::optional<std::size_t> rowOf(std::size_t message) const;
    // The row of message or, when it is hidden, of the first shown message after it, else of
    // the last shown message; nothing when no row is shown.
    std::optional<std::size_t> nearestRowOf(std::size_t message) const;

signals:
    // The rows were replaced: a filter was set or cleared, or another log was loaded.
    void changed();
    // Rows were added at the end (see grow).
    void grown();

private:
    bool active_ = false;
    std::size_t messageCount_ = 0;
    std::vector<std::uint32_t> shown_;
};
