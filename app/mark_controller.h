#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <optional>

#include "log/index/mark_set.h"

class LogWork;
class MessageSelection;

// The user's marks on the messages of the open log: a mark on the selected message is set and
// taken off, the next and previous marked messages are gone to, all marks are cleared. The marks
// of a log are kept in the user's state folder from one run to the next.
class MarkController : public QObject {
    Q_OBJECT
public:
    MarkController(MessageSelection& selection, LogWork& work, QObject* parent = nullptr);

    // The open log was replaced by another or read anew: its kept marks are taken up, as far as
    // they still start its messages. The marks are then new, without a change signalled.
    void logReplaced();

    // Sets or takes off the mark of the selected message and says so in the status bar.
    void toggleSelected();
    // Selects the next (down) or previous marked message among those shown.
    void goToMark(bool down);
    void clear();

    bool isMarked(std::size_t message) const { return marks_.contains(message); }
    const veltrace::MarkSet& marks() const { return marks_; }

    // The file that keeps the marks of the log at path.
    static QString keptMarksFile(const QString& path);

signals:
    // The marks changed.
    void changed();
    // A sentence for the status bar.
    void status(const QString& text);

private:
    // Writes the marks to their file; false (told in the status bar) when it failed.
    bool keep();

    MessageSelection& selection_;
    LogWork& work_;
    veltrace::MarkSet marks_;
    // What the open log is known by; nothing when its marks cannot be kept.
    std::optional<veltrace::KeptMarks> key_;
};
