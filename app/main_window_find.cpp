// Find, filter and go to, and the message's place in the status bar.
#include <QLabel>
#include <QListView>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/filter_bar.h"
#include "app/filter_controller.h"
#include "app/find_controller.h"
#include "app/go_to_controller.h"
#include "app/main_window.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"

// Find and go to share this window as their LogWork and as the second interface they are given, as
// the filter controller below does.
void TFormLog::createFindTools() {
    LogWork& work = *this;
    find_ = std::make_unique<FindController>(
        this, FindDialog1, std::array{RichEdit1, RichEdit2, RichEdit3}, StatusBar, work, *this);
    goTo_ = std::make_unique<GoToController>(this, work, *this);

    messagePosition_ = new QLabel(this);
    messagePosition_->setObjectName("MessagePosition");
    StatusBar->addPermanentWidget(messagePosition_);
    findMatchPlace_ = new QLabel(this);
    findMatchPlace_->setObjectName("FindMatchPlace");
    findMatchPlace_->hide();
    StatusBar->addPermanentWidget(findMatchPlace_);

    // Hidden at start, so that the window opens as it always did.
    filterBar_ = new FilterBar(centralWidget());
    filterBar_->hide();
    // Index 0 puts the bar above the list. The cast takes the central widget's layout to be a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, filterBar_);

    filter_ = std::make_unique<FilterController>(
        this, filterBar_, StatusBar, ListBox1, *messageFilter_,
        [this](const std::function<void()>& change) {
            // While the filter changes the selection, selectingByProgram_ is true. The rollback
            // restores the earlier value on return, even if change throws, so selections made by
            // the filter can be told apart from the user's.
            const QScopedValueRollback byProgram(selectingByProgram_, true);
            change();
        },
        work, *this);
    connect(messageFilter_, &MessageFilter::changed, this, &TFormLog::updateMessagePosition);
    // A growing log changes the message count the position names.
    connect(messageFilter_, &MessageFilter::grown, this, &TFormLog::updateMessagePosition);
}

void TFormLog::logReplaced() {
    find_->logReplaced();
    filterBar_->hide();
}

void TFormLog::updateMessagePosition() {
    updateFindMatchPlace();
    // With no message shown or an empty log, the label is cleared, but the time delta is still
    // brought up to date.
    if (!shownMessage_ || log().messageCount() == 0) {
        messagePosition_->clear();
        updateTimeDelta();
        return;
    }
    // For example, "message 5 of 120", followed by ", 7 shown" when a filter keeps only 7 rows.
    QString text =
        QString("message %1 of %2").arg(shownMessage_->shown()).arg(log().messageCount());
    if (messageFilter_->active()) {
        text += QString(", %1 shown").arg(messageFilter_->count());
    }
    messagePosition_->setText(text);
    updateTimeDelta();
}

void TFormLog::updateFindMatchPlace() {
    // Once every match of Find is counted, the place of the one shown among them.
    QString text;
    // There is no row when the shown message is filtered out of the list.
    const auto row = shownMessage_ ? messageFilter_->rowOf(shownMessage_->value) : std::nullopt;
    if (row && find_->matchesCounted()) {
        // findMatchRows_ must be sorted for lower_bound, and only an exact row counts. With rows
        // {3, 8, 15}, row 8 gives "match 2 of 3", while row 9 gives no text and the label is
        // hidden.
        const auto at = std::lower_bound(findMatchRows_.begin(), findMatchRows_.end(), *row);
        if (at != findMatchRows_.end() && *at == *row) {
            text = QString("match %1 of %2")
                       .arg(at - findMatchRows_.begin() + 1)
                       .arg(findMatchRows_.size());
        }
    }
    findMatchPlace_->setText(text);
    findMatchPlace_->setVisible(!text.isEmpty());
}
