#pragma once

class LogWork;
class MessageSelection;
class QAction;

// Following the end of the log: while the Follow command is on, the last message the list
// shows is chosen whenever the log grows or is reloaded; any choice of the user ends it.
class FollowController {
public:
    // follow is the checkable command that turns following on and off (its handler calls
    // showLastMessage when it is turned on); work and selection must outlive the controller.
    FollowController(QAction* follow, LogWork& work, MessageSelection& selection);

    bool following() const;
    // Chooses the last message the list shows, as the program.
    void showLastMessage();
    // The user chose a message: the end of the log is no longer followed.
    void stop();

private:
    QAction* follow_;
    LogWork& work_;
    MessageSelection& selection_;
};
