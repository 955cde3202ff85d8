// Following the open log while it changes on disk: growth is added to the list, any other
// change reloads the log.
#include <QAction>
#include <QListView>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <utility>

#include "app/filter_controller.h"
#include "app/follow_controller.h"
#include "app/log_watcher.h"
#include "app/log_work_guard.h"
#include "app/main_window.h"
#include "app/message_list_model.h"
#include "app/result_window_link.h"
#include "calls/form_calls.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"
#include "log/search/message_search.h"

void TFormLog::createFollowing() {
    LogWork& work = *this;
    follow_ = std::make_unique<FollowController>(commands_.action("mnuFollow"), work, *this);
    workGuard_ = new LogWorkGuard(
        this, {.actOnChange = [this](bool readFailed) { return actOnFileChange(readFailed); },
               .open = [this](const QString& path) { OpenFile(path); },
               .ranAgain =
                   [this] {
                       StatusBar->showMessage(
                           "The log changed on disk while it was searched; it was reloaded and "
                           "searched again");
                   }});
    connect(StatusBar, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text != growthNote_) {
            growth_.noteReplaced();
        }
    });
    logWatcher_ = new LogWatcher(this);
    connect(logWatcher_, &LogWatcher::mayHaveChanged, this,
            [this] { veltrace::runGuarded(this, [this] { workGuard_->changeNoticed(false); }); });
    // A row that cannot be read back is looked into at once rather than left blank.
    connect(
        listModel_, &MessageListModel::rowUnreadable, this,
        [this] { veltrace::runGuarded(this, [this] { readFailed(); }); }, Qt::QueuedConnection);
}

bool TFormLog::actOnFileChange(bool readFailed) {
    if (!log_ || log().path().empty()) {
        return true;
    }
    veltrace::LogIndex::FileChange change = log().fileChange();
    if (readFailed && (change == veltrace::LogIndex::FileChange::None ||
                       change == veltrace::LogIndex::FileChange::Grown)) {
        // The bytes read differ from those indexed, which no stat could tell.
        change = veltrace::LogIndex::FileChange::Rewritten;
    }
    switch (change) {
        case veltrace::LogIndex::FileChange::None:
            return true;
        case veltrace::LogIndex::FileChange::Gone:  // the open file still reads as it was
            if (!goneReported_) {
                goneReported_ = true;
                StatusBar->showMessage("The log was deleted on disk; showing what was read");
            }
            return true;
        case veltrace::LogIndex::FileChange::Grown:
            try {
                logGrew();
                return true;
            } catch (const veltrace::FileChanged&) {
                // Changed otherwise while the growth was read: read anew below.
            }
            break;
        case veltrace::LogIndex::FileChange::Rewritten:
            break;
    }
    if (declinedReload_ && declinedReload_ == DiskFileState::of(log().path())) {
        return false;
    }
    return reloadChangedLog();
}

void TFormLog::logGrew() {
    const std::size_t before = log().messageCount();
    const veltrace::MessageNumber firstChanged = log_->extend();
    // Before the filter takes in the new messages: a call term asks for their calls.
    FormCalls->logGrew(firstChanged);
    std::vector<std::uint32_t> newlyKept = filter_->keptFrom(firstChanged);
    const auto shown = shownMessage_;
    const bool rowWasSelected = selectedMessage().has_value();
    {
        const QScopedValueRollback byProgram(selectingByProgram_, true);
        messageFilter_->grow(log().messageCount(), firstChanged.value, std::move(newlyKept));
        listModel_->logExtended(firstChanged);
    }
    resultLink_->logExtended(firstChanged);
    if (const std::size_t added = log().messageCount() - before; added > 0) {
        const std::size_t burst = growth_.add(added, GrowthTally::Clock::now());
        growthNote_ = burst == 1 ? QString("+1 message") : QString("+%1 messages").arg(burst);
        StatusBar->showMessage(growthNote_);
    }
    if (follow_->following()) {
        follow_->showLastMessage();
        return;
    }
    // The selected message may have gained lines: its panes are cut out anew. Rows replaced by
    // the filter lose the selection, which goes back to the message.
    if (shown && (*shown >= firstChanged || (rowWasSelected && !selectedMessage()))) {
        chooseMessage(*shown, Chooser::Program);
    }
}

bool TFormLog::reloadChangedLog() {
    const QString path = veltrace::fromFilePath(log().path());
    const auto message = selectedMessage() ? selectedMessage() : shownMessage_;
    if (!loadLog(path, true)) {
        declinedReload_ = DiskFileState::of(log().path());
        StatusBar->showMessage(
            "The log changed on disk; showing the earlier version. Reload with F5.");
        return false;
    }
    filter_->logReloaded();
    if (log().messageCount() > 0) {
        if (follow_->following() || !message || message->value >= log().messageCount()) {
            follow_->showLastMessage();
        } else {
            chooseMessage(*message, Chooser::Program);
        }
        if (!shownMessage_) {
            showMessageContent(veltrace::MessageNumber(log().messageCount() - 1));
        }
    }
    StatusBar->showMessage("The log changed on disk and was reloaded");
    return true;
}

void TFormLog::FileReload1Execute() {
    if (!log_ || log().path().empty()) {
        return;
    }
    declinedReload_.reset();
    runLogWork([this] { reloadChangedLog(); }, {});
}

void TFormLog::stopFollowing() {
    follow_->stop();
}

bool TFormLog::runLogWork(const std::function<void()>& work, std::function<void()> again) {
    return workGuard_->run(work, std::move(again));
}

void TFormLog::readFailed() {
    workGuard_->changeNoticed(true);
}
