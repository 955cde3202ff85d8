#pragma once

#include "log/index/go_to.h"

class LogWork;
class MessageSelection;
class QWidget;

// Go to: asks for a time or a message number and chooses the message it names, among those the
// list shows.
class GoToController {
public:
    // window owns the boxes; work and selection must outlive the controller.
    GoToController(QWidget* window, LogWork& work, MessageSelection& selection);

    // Asks for the target and goes there.
    void ask();

private:
    // The first shown message at or after the time (or the first shown one, when the time lies
    // before the log), found with a progress window.
    void goToTime(const veltrace::GoToTarget& target);

    QWidget* window_;
    LogWork& work_;
    MessageSelection& selection_;
};
