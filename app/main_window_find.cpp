// The tools of Find, the filter of the message list, and the message's place in the status bar.
#include <QLabel>
#include <QListView>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/filter_bar.h"
#include "app/find_controller.h"
#include "app/go_to_controller.h"
#include "app/list_filter.h"
#include "app/load_progress.h"
#include "app/main_window.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"
#include "log/search/message_search.h"

void TFormLog::createFindTools() {
    LogWork& work = *this;
    find_ = std::make_unique<FindController>(
        this, FindDialog1, std::array{RichEdit1, RichEdit2, RichEdit3}, StatusBar, work, *this);
    goTo_ = std::make_unique<GoToController>(this, work, *this);

    messagePosition_ = new QLabel(this);
    messagePosition_->setObjectName("MessagePosition");
    StatusBar->addPermanentWidget(messagePosition_);

    // Hidden at start, so that the window opens as it always did.
    filterBar_ = new FilterBar(centralWidget());
    filterBar_->hide();
    static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, filterBar_);

    auto guarded = [this](QWidget* owner, auto handler) {
        return [this, owner, handler] { veltrace::runGuarded(owner, [&] { handler(); }); };
    };
    connect(filterBar_, &FilterBar::applied, this, guarded(this, [this] { applyFilter(); }));
    connect(filterBar_, &FilterBar::cleared, this, guarded(this, [this] { clearFilter(); }));
    connect(filterBar_, &FilterBar::queryInvalid, StatusBar,
            [this](const QString& error) { StatusBar->showMessage(error); });
    connect(messageFilter_, &MessageFilter::changed, this, &TFormLog::updateMessagePosition);
    // A growing log changes the message count the position names.
    connect(messageFilter_, &MessageFilter::grown, this, &TFormLog::updateMessagePosition);
}

void TFormLog::applyFilter() {
    const FilterPattern pattern = filterBar_->pattern();
    if (pattern.search.text.empty()) {
        clearFilter();
        return;
    }
    std::unique_ptr<ListFilter> filter;
    try {
        filter = std::make_unique<ListFilter>(pattern);
    } catch (const veltrace::InvalidQuery& error) {
        // The bar shows the fault; nothing is filtered until it is mended.
        StatusBar->showMessage(QString::fromStdString(error.what()));
        return;
    }
    std::optional<std::vector<std::uint32_t>> kept;
    if (!runLogWork([&] { kept = filteredMessages(*filter); }, {})) {
        // The log is read again and this filter applied to it then.
        listFilter_ = std::move(filter);
        filterBar_->setApplied(pattern);
        return;
    }
    if (!kept) {
        return;
    }
    listFilter_ = std::move(filter);
    const auto before = shownMessage_;
    filterBar_->setApplied(pattern);
    {
        const QScopedValueRollback byProgram(selectingByProgram_, true);
        messageFilter_->keepOnly(std::move(*kept));
    }
    // The message shown stays when it matches; otherwise the next one that matches is chosen.
    if (before) {
        if (const auto row = messageFilter_->nearestRowOf(before->value)) {
            const veltrace::MessageNumber message(messageFilter_->messageAt(*row));
            runLogWork(
                [&] {
                    chooseMessage(message, message != *before ? Chooser::User : Chooser::Program);
                },
                {});
        }
    }
}

std::optional<std::vector<std::uint32_t>> TFormLog::filteredMessages(ListFilter& filter) {
    LoadProgress progress(
        this,
        QString("Filtering for \"%1\" ...").arg(veltrace::fromLatin1(filter.pattern().search.text)),
        progressDelay_);
    try {
        return filter.kept(log(), [&progress](std::uint64_t done, std::uint64_t total) {
            return progress.report(done, total);
        });
    } catch (const veltrace::SearchCancelled&) {
        return std::nullopt;
    }
}

void TFormLog::clearFilter() {
    filterBar_->hide();
    listFilter_.reset();
    filterBar_->setApplied({});
    if (!messageFilter_->active()) {
        return;
    }
    {
        const QScopedValueRollback byProgram(selectingByProgram_, true);
        messageFilter_->reset(log().messageCount());
    }
    if (shownMessage_) {
        runLogWork([this] { chooseMessage(*shownMessage_, Chooser::Program); }, {});
    }
    ListBox1->setFocus();
}

void TFormLog::logReplaced() {
    find_->logReplaced();
    filterBar_->hide();
}

void TFormLog::updateMessagePosition() {
    if (!shownMessage_ || log().messageCount() == 0) {
        messagePosition_->clear();
        return;
    }
    QString text =
        QString("message %1 of %2").arg(shownMessage_->shown()).arg(log().messageCount());
    if (messageFilter_->active()) {
        text += QString(", %1 shown").arg(messageFilter_->count());
    }
    messagePosition_->setText(text);
}
