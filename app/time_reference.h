#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class LogWork;
class MessageSelection;

// The message that times are measured from, and the times the window shows: the selected
// message's time since the previous shown message and since the reference, in the status bar
// and in the delta column after the designed ones.
class TimeReference : public QObject {
    Q_OBJECT
public:
    // The delta column's width in characters.
    static constexpr int kColumnWidth = 12;

    TimeReference(MessageSelection& selection, LogWork& work, QObject* parent = nullptr);

    // Makes the selected message the reference; a second time on the same message takes the
    // reference away.
    void toggleSelected();
    // The log was replaced: its messages are no longer the ones referred to.
    void logReplaced();

    std::optional<std::size_t> message() const { return message_; }

    // The words over the delta column: what its times count from.
    QString columnHeading() const;

    // "Δ prev 0.039 s · Δ ref 3.626 s" for the selected message, without the parts that do not
    // apply.
    QString statusText() const;
    // The delta column of a row: the time since the reference when one is set ("ref" in the
    // reference's own row), else since the previous shown message.
    QString columnText(std::size_t message, std::string_view time,
                       std::optional<std::size_t> previous, std::string_view previousTime) const;

signals:
    void changed();

private:
    std::string timeOf(std::size_t message) const;
    // From message from at fromTime to message to at toTime, on the log's time line.
    std::optional<std::int64_t> timeBetween(std::size_t from, std::string_view fromTime,
                                            std::size_t to, std::string_view toTime) const;

    MessageSelection& selection_;
    LogWork& work_;
    std::optional<std::size_t> message_;
    std::string time_;  // the reference's time key
};
