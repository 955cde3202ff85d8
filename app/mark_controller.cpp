/*
 * Holds the user's marks for the open log and keeps them in a per-log file. logReplaced clears the
 * marks and reloads them from that file. toggleSelected and clear change the marks, write them
 * back through keep, and then signal changed. goToMark moves the selection through LogWork to the
 * next marked message that the filter shows. key_ stands for the open log: without it, the marks
 * are not written.
 */
#include "app/mark_controller.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "app/log_work.h"
#include "app/message_selection.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"

MarkController::MarkController(MessageSelection& selection, LogWork& work, QObject* parent)
    : QObject(parent), selection_(selection), work_(work) {}

// The file name is the first 20 hex digits of the path's SHA-1. The same path always gives the
// same file, whatever characters the path holds.
QString MarkController::keptMarksFile(const QString& path) {
    const QByteArray name =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    // Beside the user's scripts, in the program's own folder of the user's data.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/veltrace/marks/" + QString::fromLatin1(name) + ".marks";
}

void MarkController::logReplaced() {
    // Marks and key are cleared first, so an empty log, a missing file or a failed read leaves no
    // marks and nothing to write.
    marks_.clear();
    key_.reset();
    const veltrace::LogIndex& log = work_.log();
    if (log.messageCount() > 0) {
        try {
            key_ = veltrace::keptMarksKey(log);
            QFile file(keptMarksFile(veltrace::fromFilePath(log.path())));
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray text = file.readAll();
                const auto kept = veltrace::readKeptMarks(text.toStdString());
                // The marks are taken only if the file belongs to this log, and then only those
                // that keepValid accepts for it.
                if (kept && veltrace::marksBelongTo(*kept, log)) {
                    marks_.keepValid(kept->marks, log);
                }
            }
        } catch (const veltrace::Error&) {
            // A log that changed while it is looked at gets its marks with its next reading.
            key_.reset();
        }
    }
}

void MarkController::toggleSelected() {
    const auto message = selection_.selectedMessage();
    if (!message) {
        const auto shown = selection_.shownMessage();
        emit status(shown ? QString("Message %1 is not in the list: the filter hides it, so it "
                                    "cannot be marked.")
                                .arg(shown->shown())
                          : QString("No message is selected to mark."));
        return;
    }
    // The state is captured before the toggle so that the status can say "marked" or "unmarked".
    const bool marking = !marks_.contains(message->value);
    marks_.toggle(message->value, work_.log().markerOffset(*message).value);
    // The file is written before changed is emitted. On failure, keep() has already put the reason
    // in the status bar, and that message is left there.
    const bool kept = keep();
    emit changed();
    if (!kept) {
        return;  // the status bar tells why the mark will be lost
    }
    QString text =
        QString("Message %1 %2").arg(message->shown()).arg(marking ? "marked" : "unmarked");
    // A filter that asks for marks may take the message out of the list at once.
    if (!work_.messageFilter().rowOf(message->value)) {
        text += "; the filter hides it now";
    }
    emit status(text);
}

void MarkController::goToMark(bool down) {
    // When no message is selected, the search starts from the shown message.
    const auto from =
        selection_.selectedMessage() ? selection_.selectedMessage() : selection_.shownMessage();
    if (!from) {
        return;
    }
    const MessageFilter& filter = work_.messageFilter();
    // Only messages that the filter shows can be steps. step reports whether it passed an end of
    // the log and started again from the other.
    const auto step = marks_.step(from->value, down, [&filter](std::size_t message) {
        return filter.rowOf(message).has_value();
    });
    if (!step) {
        emit status(marks_.empty() ? "No message is marked." : "No marked message is shown.");
        return;
    }
    work_.stopFollowing();
    work_.runLogWork(
        [&] {
            selection_.chooseMessage(veltrace::MessageNumber(step->message),
                                     MessageSelection::Chooser::User);
        },
        {});
    if (step->wrapped) {
        emit status(down ? "Passed the end of the log; went on from the start."
                         : "Passed the start of the log; went on from the end.");
    } else {
        emit status({});
    }
}

// keep() with no marks removes the file, so the cleared state also holds on the next run.
void MarkController::clear() {
    marks_.clear();
    keep();
    emit changed();
}

bool MarkController::keep() {
    if (!key_) {
        // With no key the marks last only for this run, and no failure is reported.
        return true;
    }
    const QString path = keptMarksFile(veltrace::fromFilePath(key_->path));
    if (marks_.empty()) {
        // An empty set is stored as no file at all, which logReplaced reads back as no marks.
        QFile::remove(path);
        return true;
    }
    veltrace::KeptMarks kept = *key_;
    kept.marks = marks_.marks();
    const std::string text = veltrace::writeKeptMarks(kept);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failed
    // write leaves the earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        emit status("The marks could not be kept: " + file.errorString());
        return false;
    }
    return true;
}
