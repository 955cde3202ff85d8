// Following the open log while it changes on disk: growth is added to the list, any other
// change reloads the log.
#include <QAction>
#include <QListView>
#include <QMenu>
#include <QStatusBar>

#include "app/log_watcher.h"
#include "app/main_window.h"
#include "app/message_list_model.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/log_index.h"

void TFormLog::createFollowing(QMenu* options) {
    mnuFollow = options->addAction("Follow the end of the log");
    mnuFollow->setObjectName("mnuFollow");
    mnuFollow->setCheckable(true);
    mnuFollow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    addAction(mnuFollow);
    connect(mnuFollow, &QAction::toggled, this, [this](bool on) {
        if (on) {
            veltrace::runGuarded(this, [this] { showLastMessage(); });
        }
    });

    logWatcher_ = new LogWatcher(this);
    auto check = [this] { veltrace::runGuarded(this, [this] { logChangedOnDisk(); }); };
    connect(logWatcher_, &LogWatcher::mayHaveChanged, this, check);
    // A row that cannot be read back is looked into at once rather than left blank.
    connect(listModel_, &MessageListModel::rowUnreadable, this, check, Qt::QueuedConnection);
}

void TFormLog::logChangedOnDisk() {
    if (loadingLog_ || !log_ || log().path().empty()) {
        return;
    }
    switch (log().fileChange()) {
        case veltrace::LogIndex::FileChange::None:
        case veltrace::LogIndex::FileChange::Gone:  // the open file still reads as it was
            return;
        case veltrace::LogIndex::FileChange::Grown:
            logGrew();
            return;
        case veltrace::LogIndex::FileChange::Rewritten:
            reloadChangedLog();
            return;
    }
}

void TFormLog::logGrew() {
    const std::size_t before = log().messageCount();
    const std::size_t firstChanged = log_->extend();
    messageFilter_->grow(log().messageCount());
    listModel_->logExtended(firstChanged);
    if (const std::size_t added = log().messageCount() - before; added > 0) {
        StatusBar->showMessage(added == 1 ? QString("+1 message")
                                          : QString("+%1 messages").arg(added));
    }
    if (mnuFollow->isChecked()) {
        showLastMessage();
        return;
    }
    // The selected message may have gained lines: its panes are cut out anew.
    if (shownMessage_ && *shownMessage_ >= firstChanged) {
        showMessageContent(*shownMessage_);
    }
}

void TFormLog::showLastMessage() {
    if (!log_ || log().messageCount() == 0) {
        return;
    }
    chooseMessage(log().messageCount() - 1, false);
}

void TFormLog::reloadChangedLog() {
    const auto message = selectedMessage() ? selectedMessage() : shownMessage_;
    OpenFile(veltrace::fromFilePath(log().path()));
    if (message && *message > 0 && *message < log().messageCount()) {
        chooseMessage(*message, false);
    }
    StatusBar->showMessage("The log changed on disk and was reloaded");
}

void TFormLog::stopFollowing() {
    mnuFollow->setChecked(false);
}
