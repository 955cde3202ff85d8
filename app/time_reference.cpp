/*
 * Holds an optional reference message together with its time key, and works out time differences
 * for the status bar and the delta column. Each difference is computed from two time keys and the
 * two messages' days in the log. toggleSelected and logReplaced change the reference and emit
 * changed; the log is read only through timeOf and timeBetween.
 */
#include "app/time_reference.h"

#include <QStringList>

#include "app/log_work.h"
#include "app/message_selection.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"
#include "log/row/time_key.h"
#include "log/statistics/time_delta.h"

namespace {

QString seconds(std::int64_t milliseconds) {
    return QString::fromStdString(veltrace::formatDelta(milliseconds));
}

}  // namespace

TimeReference::TimeReference(MessageSelection& selection, LogWork& work, QObject* parent)
    : QObject(parent), selection_(selection), work_(work) {}

void TimeReference::toggleSelected() {
    const auto selected = selection_.selectedMessage();
    if (!selected) {
        return;
    }
    // An unset optional never equals a message, so the first toggle always sets a reference.
    if (message_ == selected->value) {
        message_.reset();
        time_.clear();
    } else {
        // The time is read before message_ is set, so if timeOf throws, neither member changes.
        time_ = timeOf(selected->value);
        message_ = selected->value;
    }
    emit changed();
}

void TimeReference::logReplaced() {
    // The signal is emitted only when a reference actually goes away.
    if (message_) {
        message_.reset();
        time_.clear();
        emit changed();
    }
}

std::string TimeReference::timeOf(std::size_t message) const {
    return std::string(veltrace::rowTimeKey(work_.log().rowText(veltrace::MessageNumber(message))));
}

std::optional<std::int64_t> TimeReference::timeBetween(std::size_t from, std::string_view fromTime,
                                                       std::size_t to,
                                                       std::string_view toTime) const {
    const veltrace::LogIndex& log = work_.log();
    // veltrace::timeBetween may give no value; callers then show nothing for that difference.
    return veltrace::timeBetween(fromTime, log.dayOf(veltrace::MessageNumber(from)), toTime,
                                 log.dayOf(veltrace::MessageNumber(to)));
}

QString TimeReference::columnHeading() const {
    // The heading names the base of the times and is right-justified to line up with the values
    // below it.
    return QString::fromUtf8(message_ ? "Δ ref s" : "Δ prev s").rightJustified(kColumnWidth);
}

QString TimeReference::statusText() const {
    const auto selected = selection_.selectedMessage();
    if (!selected) {
        return {};
    }
    QStringList parts;
    try {
        const std::string time = timeOf(selected->value);
        const MessageFilter& filter = work_.messageFilter();
        // The previous shown message is the one in the filter's preceding row; row 0, or a message
        // the filter hides, has no previous message.
        if (const auto row = filter.rowOf(selected->value); row && *row > 0) {
            const std::size_t previous = filter.messageAt(*row - 1);
            if (const auto delta = timeBetween(previous, timeOf(previous), selected->value, time)) {
                parts << QString::fromUtf8("Δ prev %1 s").arg(seconds(*delta));
            }
        }
        if (message_) {
            if (const auto delta = timeBetween(*message_, time_, selected->value, time)) {
                parts << QString::fromUtf8("Δ ref %1 s").arg(seconds(*delta));
            }
        }
    } catch (const veltrace::Error&) {
        // A file that changed under the window has no times to tell until it is read again.
        return {};
    }
    // If neither part applies, joining gives an empty string.
    return parts.join(QString::fromUtf8(" · "));
}

QString TimeReference::columnText(std::size_t message, std::string_view time,
                                  std::optional<std::size_t> previous,
                                  std::string_view previousTime) const {
    if (message_ == message) {
        return QString("ref").rightJustified(kColumnWidth);
    }
    std::optional<std::int64_t> delta;
    if (message_) {
        delta = timeBetween(*message_, time_, message, time);
    } else if (previous) {
        delta = timeBetween(*previous, previousTime, message, time);
    }
    // With no difference, the cell is blank but still padded to the column width.
    return (delta ? seconds(*delta) : QString()).rightJustified(kColumnWidth);
}
