/*
 * Connects the filter bar to the message list: applying builds a ListFilter from the bar's pattern
 * and the window's query terms, runs it over the log under a progress window, and narrows the rows
 * to the messages it keeps. The filter made last stays in listFilter_, so that new messages
 * (keptFrom), a change of what the query terms hold and a reload can apply it again. Clearing
 * drops it, hides the bar and gives every row back. Every handler reached from a signal or key
 * runs through runGuarded with the window, and every read of the log goes through runLogWork.
 */
#include "app/filter_controller.h"

#include <QKeyEvent>
#include <QStatusBar>
#include <QWidget>

#include "app/filter_bar.h"
#include "app/load_progress.h"
#include "app/log_work.h"
#include "app/message_selection.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"
#include "log/search/message_search.h"

FilterController::FilterController(QWidget* window, FilterBar* bar, QStatusBar* statusBar,
                                   QWidget* list, MessageFilter& rows, RowChange changeRows,
                                   LogWork& work, MessageSelection& selection)
    : window_(window),
      bar_(bar),
      statusBar_(statusBar),
      list_(list),
      rows_(rows),
      changeRows_(std::move(changeRows)),
      work_(work),
      selection_(selection) {
    // Applying and clearing run through runGuarded with the window, as Escape in the list does;
    // leaving the bar only hands the focus to the list and leaves the filter standing.
    connect(bar_, &FilterBar::applied, this,
            [this] { veltrace::runGuarded(window_, [this] { apply(); }); });
    connect(bar_, &FilterBar::cleared, this,
            [this] { veltrace::runGuarded(window_, [this] { clear(); }); });
    connect(bar_, &FilterBar::left, list_, [this] { list_->setFocus(); });
    connect(bar_, &FilterBar::queryChecked, this, &FilterController::showQueryError);
    // The list's key presses reach eventFilter first, which is how Escape in the list can clear
    // the filter.
    list_->installEventFilter(this);
}

bool FilterController::eventFilter(QObject* watched, QEvent* event) {
    // Escape is taken only when there is something to clear, a filter set or the bar on show; any
    // other event, or Escape with neither, returns false so the list handles it as usual.
    if (watched != list_ || event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape ||
        (!listFilter_ && bar_->isHidden())) {
        return false;
    }
    veltrace::runGuarded(window_, [this] { clear(); });
    return true;
}

void FilterController::setQueryTerms(std::function<QueryTerms()> terms) {
    queryTerms_ = std::move(terms);
    // The names go to the bar at once for its query check, while the function itself is called
    // again each time a filter is made, so what the terms hold is read fresh.
    bar_->setQueryTermNames(queryTerms_().names);
}

void FilterController::showQueryError(const QString& error) {
    // Only the fault shown last is taken back: the status bar may tell of something else now.
    if (!shownError_.isEmpty() && statusBar_->currentMessage() == shownError_) {
        statusBar_->clearMessage();
    }
    shownError_ = error;
    if (!error.isEmpty()) {
        statusBar_->showMessage(error);
    }
}

void FilterController::apply() {
    const FilterPattern pattern = bar_->pattern();
    // An empty text means no filter, so it takes the same path as the close button.
    if (pattern.search.text.empty()) {
        clear();
        return;
    }
    std::unique_ptr<ListFilter> filter;
    try {
        // Making the filter parses a query, so an invalid one throws here, before the log is read.
        filter = std::make_unique<ListFilter>(pattern, queryTerms_());
    } catch (const veltrace::InvalidQuery& error) {
        // The bar shows the fault; nothing is filtered until it is mended.
        showQueryError(QString::fromStdString(error.what()));
        return;
    }
    showQueryError({});
    std::optional<std::vector<std::uint32_t>> kept;
    if (!work_.runLogWork([&] { kept = filteredMessages(*filter); }, {})) {
        // The log is read again and this filter applied to it then.
        listFilter_ = std::move(filter);
        bar_->setApplied(pattern);
        return;
    }
    // No result means the progress window was cancelled: the filter in place, the rows and the
    // bar's applied pattern all stay as they were.
    if (!kept) {
        return;
    }
    listFilter_ = std::move(filter);
    bar_->setApplied(pattern);
    keep(std::move(*kept));
}

void FilterController::queryTermsChanged() {
    // Only a filter whose query names the window's own terms can keep other messages when those
    // terms change; any other filter stays without a new search.
    if (!listFilter_ || !listFilter_->usesQueryTerms()) {
        return;
    }
    std::optional<std::vector<std::uint32_t>> kept;
    if (work_.runLogWork([&] { kept = filteredMessages(*listFilter_); }, {}) && kept) {
        keep(std::move(*kept));
    }
}

void FilterController::keep(std::vector<std::uint32_t> kept) {
    const auto before = selection_.shownMessage();
    changeRows_([&] { rows_.keepOnly(std::move(kept)); });
    // The message shown stays when it matches; otherwise the next one that matches is chosen.
    if (before) {
        // nearestRowOf gives the shown message's own row when it was kept, else a kept one near
        // it; choosing the same message again counts as the program's choice, another one as the
        // user's.
        if (const auto row = rows_.nearestRowOf(before->value)) {
            const veltrace::MessageNumber message(rows_.messageAt(*row));
            work_.runLogWork(
                [&] {
                    selection_.chooseMessage(message, message != *before
                                                          ? MessageSelection::Chooser::User
                                                          : MessageSelection::Chooser::Program);
                },
                {});
        }
    }
}

std::optional<std::vector<std::uint32_t>> FilterController::filteredMessages(ListFilter& filter) {
    LoadProgress progress(
        window_,
        QString("Filtering for \"%1\" ...").arg(veltrace::fromLatin1(filter.pattern().search.text)),
        work_.progressDelay());
    try {
        // The progress window's report is handed on as the filter's progress callback; a cancel
        // there comes back as SearchCancelled and becomes no result.
        return filter.kept(work_.log(), [&progress](std::uint64_t done, std::uint64_t total) {
            return progress.report(done, total);
        });
    } catch (const veltrace::SearchCancelled&) {
        return std::nullopt;
    }
}

void FilterController::clear() {
    showQueryError({});
    // The bar is hidden and the filter dropped before the rows are looked at, so even when the
    // rows were never narrowed the bar and status bar are reset.
    bar_->hide();
    listFilter_.reset();
    bar_->setApplied({});
    if (!rows_.active()) {
        return;
    }
    changeRows_([this] { rows_.reset(work_.log().messageCount()); });
    // After the rows are reset to the log's full message count, the shown message is chosen again
    // as the program's so it stays the shown one in the full list.
    if (const auto shown = selection_.shownMessage()) {
        work_.runLogWork(
            [this, shown] { selection_.chooseMessage(*shown, MessageSelection::Chooser::Program); },
            {});
    }
    list_->setFocus();
}

std::vector<std::uint32_t> FilterController::keptFrom(veltrace::MessageNumber firstChanged) {
    // Without a filter, or while the rows are not narrowed, an empty list is returned.
    if (!listFilter_ || !rows_.active()) {
        return {};
    }
    // Only the messages that may read differently are searched.
    return listFilter_->keptFrom(work_.log(), firstChanged);
}

void FilterController::logReloaded() {
    if (!listFilter_) {
        return;
    }
    // When filtering the reloaded log is cancelled, the filter is cleared rather than left set on
    // rows it was not applied to.
    if (auto kept = filteredMessages(*listFilter_)) {
        changeRows_([&] { rows_.keepOnly(std::move(*kept)); });
    } else {
        clear();
    }
}
