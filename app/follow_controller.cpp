/*
 * Implements following the end of the log: the state lives in the checked state of the Follow
 * action, and showLastMessage chooses the last row of the message filter on behalf of the program.
 */
#include "app/follow_controller.h"

#include <QAction>

#include "app/log_work.h"
#include "app/message_selection.h"
#include "gui/message_filter.h"

FollowController::FollowController(QAction* follow, LogWork& work, MessageSelection& selection)
    : follow_(follow), work_(work), selection_(selection) {}

bool FollowController::following() const {
    return follow_->isChecked();
}

void FollowController::showLastMessage() {
    const MessageFilter& rows = work_.messageFilter();
    // With no rows listed, the selection is left as it is.
    if (rows.count() == 0) {
        return;
    }
    // The last list row is count - 1; messageAt maps it to its message in the log.
    selection_.chooseMessage(veltrace::MessageNumber(rows.messageAt(rows.count() - 1)),
                             MessageSelection::Chooser::Program);
}

void FollowController::stop() {
    follow_->setChecked(false);
}
