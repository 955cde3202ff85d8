// Find, the filter of the message list, and the message's place in the status bar.
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/filter_bar.h"
#include "app/find_dialog.h"
#include "app/find_state.h"
#include "app/go_to_controller.h"
#include "app/information_box.h"
#include "app/list_filter.h"
#include "app/load_progress.h"
#include "app/main_window.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/cut_lines.h"
#include "log/index/log_index.h"
#include "log/row/time_key.h"
#include "log/search/message_hits.h"
#include "log/search/message_search.h"

bool samePattern(const veltrace::SearchPattern& a, const veltrace::SearchPattern& b) {
    return a.text == b.text && a.matchCase == b.matchCase &&
           a.regularExpression == b.regularExpression;
}

void TFormLog::createFindTools() {
    findState_ = std::make_unique<FindState>();
    LogWork& work = *this;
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

void TFormLog::FindDialog1Find() {
    findHit(FindDialog1->searchesDown(), FindDialog1);
}

void TFormLog::findHit(bool down, QWidget* owner) {
    runLogWork([&] { showNextHit(down, owner); }, [this, down, owner] { findHit(down, owner); });
}

void TFormLog::showNextHit(bool down, QWidget* owner) {
    const veltrace::SearchPattern pattern = FindDialog1->pattern();
    FindState& state = *findState_;
    if (pattern.text.empty()) {
        FindExecute();  // nothing to look for yet: ask for it
        return;
    }
    if (FindDialog1->query()) {
        showNextQueryMatch(pattern, down, owner);
        return;
    }
    if (!state.matcher || state.isQuery || !samePattern(pattern, state.pattern)) {
        state.matcher = std::make_unique<veltrace::TextMatcher>(pattern);
        state.query.reset();
        state.isQuery = false;
        state.pattern = pattern;
        state.message.reset();
        state.found.clear();
    }
    const auto current = selectedMessage() ? selectedMessage() : shownMessage_;
    if (!current) {
        return;
    }
    const veltrace::TextMatcher& matcher = *state.matcher;
    std::size_t message = current->value;
    std::optional<veltrace::MessageHit> target;
    bool wrapped = false;
    bool notFound = false;
    try {
        LoadProgress progress(
            this, QString("Searching for \"%1\" ...").arg(veltrace::fromLatin1(pattern.text)),
            progressDelay_);
        const veltrace::SearchProgress report = progress.reporter();
        veltrace::ProgressPace pace(report, log().textEnd());
        auto hits = veltrace::hitsInMessage(log(), matcher, message, &pace);
        if (state.message == current) {  // from the match shown last on
            if (down) {
                const auto after = std::upper_bound(hits.begin(), hits.end(), state.hit);
                target = after != hits.end() ? std::optional(*after) : std::nullopt;
            } else {
                const auto before = std::lower_bound(hits.begin(), hits.end(), state.hit);
                target = before != hits.begin() ? std::optional(*(before - 1)) : std::nullopt;
            }
        } else if (down && !hits.empty()) {  // from the start of the selected message
            target = hits.front();
        }
        if (!target) {
            const auto found = veltrace::findMessage(
                log(), matcher, message, down, report, veltrace::kSearchBlockBytes,
                [this](std::size_t m) { return messageFilter_->rowOf(m).has_value(); });
            if (found) {
                message = found->message;
                wrapped = found->wrapped;
                hits = veltrace::hitsInMessage(log(), matcher, message, &pace);
                // A message the search found is shown even where no hit can be marked in it.
                if (!hits.empty()) {
                    target = down ? hits.front() : hits.back();
                }
            }
            notFound = !found;
        }
    } catch (const veltrace::SearchCancelled&) {
        return;
    }
    if (notFound) {
        showInformation(owner, "FindNotFound",
                        QString("Cannot find \"%1\".").arg(veltrace::fromLatin1(pattern.text)));
        return;
    }
    showFoundMessage(veltrace::MessageNumber(message), target, wrapped, down);
}

void TFormLog::showFoundMessage(veltrace::MessageNumber message,
                                const std::optional<veltrace::MessageHit>& target, bool wrapped,
                                bool down) {
    FindState& state = *findState_;
    // Going to a match is the user's choice of a message: the end of the log is no longer followed.
    stopFollowing();
    state.message = message;
    state.hit = target.value_or(veltrace::MessageHit{});
    if (const auto at = std::lower_bound(state.found.begin(), state.found.end(), message.value);
        at == state.found.end() || *at != message.value) {
        state.found.insert(at, message.value);
        updateOverviewRows();
    }
    if (selectedMessage() != message) {
        chooseMessage(message, Chooser::User);
    }
    QPlainTextEdit* panes[] = {RichEdit1, RichEdit2, RichEdit3};
    for (QPlainTextEdit* pane : panes) {
        QTextCursor cursor = pane->textCursor();
        cursor.clearSelection();
        pane->setTextCursor(cursor);
    }
    if (target && target->place != veltrace::HitPlace::Summary) {
        QPlainTextEdit* pane = panes[static_cast<int>(target->place) - 1];
        const QTextBlock line = pane->document()->findBlockByNumber(static_cast<int>(target->line));
        QTextCursor cursor(line);
        if (target->beyondShown) {
            // The pane shows the line cut, with a note of its length: the note is marked.
            const int shown = static_cast<int>(std::min(target->start, veltrace::kShownLineLength));
            cursor.setPosition(line.position() + shown);
            cursor.setPosition(line.position() + line.length() - 1, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(line.position() + static_cast<int>(target->start));
            cursor.setPosition(line.position() + static_cast<int>(target->start + target->length),
                               QTextCursor::KeepAnchor);
        }
        pane->setTextCursor(cursor);
        pane->ensureCursorVisible();
    }
    QStringList notes;
    if (wrapped) {
        notes << (down ? "Passed the end of the log; went on from the start."
                       : "Passed the start of the log; went on from the end.");
    }
    if (target && target->beyondShown) {
        notes << "match beyond the shown part of the line";
    }
    if (notes.isEmpty()) {
        StatusBar->clearMessage();
    } else {
        StatusBar->showMessage(notes.join(' '));
    }
}

void TFormLog::applyFilter() {
    const FilterPattern pattern = filterBar_->pattern();
    if (pattern.search.text.empty()) {
        clearFilter();
        return;
    }
    std::unique_ptr<ListFilter> filter;
    try {
        filter = std::make_unique<ListFilter>(pattern, queryTerms());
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
    filterBar_->setApplied(pattern);
    keepFilteredMessages(std::move(*kept));
}

void TFormLog::keepFilteredMessages(std::vector<std::uint32_t> kept) {
    const auto before = shownMessage_;
    {
        const QScopedValueRollback byProgram(selectingByProgram_, true);
        messageFilter_->keepOnly(std::move(kept));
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
    findState_->message.reset();
    findState_->found.clear();
    updateOverviewRows();
    filterBar_->hide();
}

void TFormLog::updateMessagePosition() {
    if (!shownMessage_ || log().messageCount() == 0) {
        messagePosition_->clear();
        updateTimeDelta();
        return;
    }
    QString text =
        QString("message %1 of %2").arg(shownMessage_->shown()).arg(log().messageCount());
    if (messageFilter_->active()) {
        text += QString(", %1 shown").arg(messageFilter_->count());
    }
    messagePosition_->setText(text);
    updateTimeDelta();
}
