// Find, the filter of the message list, Go to, and the message's place in the status bar.
#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/filter_bar.h"
#include "app/find_dialog.h"
#include "app/find_state.h"
#include "app/load_progress.h"
#include "app/main_window.h"
#include "app/menu_item.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/go_to.h"
#include "log/log_index.h"
#include "log/message_hits.h"
#include "log/message_search.h"
#include "log/time_key.h"

namespace {

void showInformation(QWidget* owner, const char* name, const QString& text) {
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(veltrace::kApplicationTitle), text,
                    QMessageBox::Ok, owner);
    box.setObjectName(name);
    box.exec();
}

bool samePattern(const veltrace::SearchPattern& a, const veltrace::SearchPattern& b) {
    return a.text == b.text && a.matchCase == b.matchCase &&
           a.regularExpression == b.regularExpression;
}

}  // namespace

void TFormLog::createFindTools() {
    findState_ = std::make_unique<FindState>();

    messagePosition_ = new QLabel(this);
    messagePosition_->setObjectName("MessagePosition");
    StatusBar->addPermanentWidget(messagePosition_);

    // Hidden at start, so that the window opens as it always did.
    filterBar_ = new FilterBar(centralWidget());
    filterBar_->hide();
    static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, filterBar_);

    actions_.Find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    auto addAction = [this](const char* name, const char* caption, const QKeySequence& shortcut,
                            const char* hint) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setStatusTip(hint);
        this->addAction(action);
        return action;
    };
    QAction* findNext = addAction("FindNext1", "Find &next", QKeySequence(Qt::Key_F3),
                                  "Find the next match of the find text");
    QAction* findPrevious =
        addAction("FindPrevious1", "Find &previous", QKeySequence(Qt::SHIFT | Qt::Key_F3),
                  "Find the previous match of the find text");
    QAction* filter = addAction("FilterMessages1", "Filter messages...",
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
                                "Show only the matching messages");
    QAction* goTo = addAction("GoTo1", "Go to...", QKeySequence(Qt::CTRL | Qt::Key_G),
                              "Go to a time or a message number");
    auto* mnuFind = menuBar()->findChild<QMenu*>("mnuFind");
    addMenuItem(mnuFind, "mnuFindNext", findNext, "Find &next");
    addMenuItem(mnuFind, "mnuFindPrevious", findPrevious, "Find &previous");
    mnuFind->addSeparator();
    addMenuItem(mnuFind, "mnuFilter", filter, "Filter messages...");
    addMenuItem(mnuFind, "mnuGoTo", goTo, "Go to...");

    auto guarded = [this](QWidget* owner, auto handler) {
        return [this, owner, handler] { veltrace::runGuarded(owner, [&] { handler(); }); };
    };
    connect(findNext, &QAction::triggered, this, guarded(this, [this] { findHit(true, this); }));
    connect(findPrevious, &QAction::triggered, this,
            guarded(this, [this] { findHit(false, this); }));
    connect(filter, &QAction::triggered, this, [this] { filterBar_->open(); });
    connect(goTo, &QAction::triggered, this, guarded(this, [this] { GoToExecute(); }));
    connect(filterBar_, &FilterBar::applied, this, guarded(this, [this] { applyFilter(); }));
    connect(filterBar_, &FilterBar::cleared, this, guarded(this, [this] { clearFilter(); }));
    connect(messageFilter_, &MessageFilter::changed, this, &TFormLog::updateMessagePosition);
    // A growing log changes the message count the position names.
    connect(messageFilter_, &MessageFilter::grown, this, &TFormLog::updateMessagePosition);
}

void TFormLog::FindDialog1Find() {
    findHit(FindDialog1->searchesDown(), FindDialog1);
}

void TFormLog::findHit(bool down, QWidget* owner) {
    const veltrace::SearchPattern pattern = FindDialog1->pattern();
    FindState& state = *findState_;
    if (pattern.text.empty()) {
        FindExecute();  // nothing to look for yet: ask for it
        return;
    }
    if (!state.matcher || !samePattern(pattern, state.pattern)) {
        state.matcher = std::make_unique<veltrace::TextMatcher>(pattern);
        state.pattern = pattern;
        state.message.reset();
    }
    const auto current = selectedMessage() ? selectedMessage() : shownMessage_;
    if (!current) {
        return;
    }
    const veltrace::TextMatcher& matcher = *state.matcher;
    std::size_t message = *current;
    auto hits = veltrace::hitsInMessage(log(), matcher, message);
    std::optional<veltrace::MessageHit> target;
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
    bool wrapped = false;
    if (!target) {
        LoadProgress progress(
            this, QString("Searching for \"%1\" ...").arg(veltrace::fromLatin1(pattern.text)),
            progressDelay_);
        std::optional<veltrace::FoundMessage> found;
        try {
            found = veltrace::findMessage(
                log(), matcher, message, down,
                [&progress](std::uint64_t done, std::uint64_t total) {
                    return progress.report(done, total);
                },
                veltrace::kSearchBlockBytes,
                [this](std::size_t m) { return messageFilter_->rowOf(m).has_value(); });
        } catch (const veltrace::SearchCancelled&) {
            return;
        }
        if (found) {
            message = found->message;
            wrapped = found->wrapped;
            hits = veltrace::hitsInMessage(log(), matcher, message);
        }
        if (!found || hits.empty()) {
            showInformation(owner, "FindNotFound",
                            QString("Cannot find \"%1\".").arg(veltrace::fromLatin1(pattern.text)));
            return;
        }
        target = down ? hits.front() : hits.back();
    }
    state.message = message;
    state.hit = *target;
    if (selectedMessage() != message) {
        chooseMessage(message, true);
    }
    QPlainTextEdit* panes[] = {RichEdit1, RichEdit2, RichEdit3};
    for (QPlainTextEdit* pane : panes) {
        QTextCursor cursor = pane->textCursor();
        cursor.clearSelection();
        pane->setTextCursor(cursor);
    }
    if (target->place != veltrace::HitPlace::Summary) {
        QPlainTextEdit* pane = panes[static_cast<int>(target->place) - 1];
        const QTextBlock line = pane->document()->findBlockByNumber(static_cast<int>(target->line));
        QTextCursor cursor(line);
        cursor.setPosition(line.position() + static_cast<int>(target->start));
        cursor.setPosition(line.position() + static_cast<int>(target->start + target->length),
                           QTextCursor::KeepAnchor);
        pane->setTextCursor(cursor);
        pane->ensureCursorVisible();
    }
    if (wrapped) {
        StatusBar->showMessage(down ? "Passed the end of the log; went on from the start."
                                    : "Passed the start of the log; went on from the end.");
    } else {
        StatusBar->clearMessage();
    }
}

void TFormLog::applyFilter() {
    const veltrace::SearchPattern pattern = filterBar_->pattern();
    if (pattern.text.empty()) {
        clearFilter();
        return;
    }
    const veltrace::TextMatcher matcher(pattern);
    std::vector<std::uint32_t> kept;
    {
        LoadProgress progress(
            this, QString("Filtering for \"%1\" ...").arg(veltrace::fromLatin1(pattern.text)),
            progressDelay_);
        try {
            kept = veltrace::filterMessages(log(), matcher,
                                            [&progress](std::uint64_t done, std::uint64_t total) {
                                                return progress.report(done, total);
                                            });
        } catch (const veltrace::SearchCancelled&) {
            return;
        }
    }
    const auto before = shownMessage_;
    filterBar_->setApplied(pattern);
    {
        const QScopedValueRollback byProgram(selectingByProgram_, true);
        messageFilter_->keepOnly(std::move(kept));
    }
    // The message shown stays when it matches; otherwise the next one that matches is chosen.
    if (before) {
        if (const auto row = messageFilter_->nearestRowOf(*before)) {
            chooseMessage(messageFilter_->messageAt(*row),
                          messageFilter_->messageAt(*row) != *before);
        }
    }
}

void TFormLog::clearFilter() {
    filterBar_->hide();
    filterBar_->setApplied({});
    if (!messageFilter_->active()) {
        return;
    }
    {
        const QScopedValueRollback byProgram(selectingByProgram_, true);
        messageFilter_->reset(log().messageCount());
    }
    if (shownMessage_) {
        chooseMessage(*shownMessage_, false);
    }
    ListBox1->setFocus();
}

void TFormLog::logReplaced() {
    findState_->message.reset();
    filterBar_->hide();
}

void TFormLog::GoToExecute() {
    QInputDialog box(this);
    box.setObjectName("GoToBox");
    box.setWindowTitle("Go to");
    box.setLabelText("Time (hh:mm:ss.mmm, or its first part) or #message number:");
    box.setInputMode(QInputDialog::TextInput);
    if (box.exec() != QDialog::Accepted) {
        return;
    }
    const veltrace::GoToTarget target = veltrace::parseGoTo(veltrace::toLatin1(box.textValue()));
    const std::size_t count = log().messageCount();
    switch (target.kind) {
        case veltrace::GoToTarget::Kind::Number:
            if (target.number < 1 || target.number > count) {
                showInformation(this, "GoToMissing",
                                QString("There is no message #%1.").arg(target.number));
                return;
            }
            chooseMessage(target.number - 1, true);
            return;
        case veltrace::GoToTarget::Kind::Time: {
            std::optional<std::size_t> found;
            log().forEachRow(0, [&](std::size_t message, const veltrace::SummaryRow& row) {
                if (messageFilter_->rowOf(message) &&
                    veltrace::timeIsAtOrAfter(veltrace::rowTimeKey(row), target.time)) {
                    found = message;
                    return false;
                }
                return true;
            });
            if (!found) {
                showInformation(
                    this, "GoToMissing",
                    QString("No message at or after %1.").arg(veltrace::fromLatin1(target.time)));
                return;
            }
            chooseMessage(*found, true);
            return;
        }
        case veltrace::GoToTarget::Kind::Invalid:
            showInformation(
                this, "GoToInvalid",
                "Enter a time such as 12:03:40.118, or its first part such as 12:03, or a "
                "message number such as #15.");
            return;
    }
}

void TFormLog::updateMessagePosition() {
    if (!shownMessage_ || log().messageCount() == 0) {
        messagePosition_->clear();
        return;
    }
    QString text = QString("message %1 of %2").arg(*shownMessage_ + 1).arg(log().messageCount());
    if (messageFilter_->active()) {
        text += QString(", %1 shown").arg(messageFilter_->count());
    }
    messagePosition_->setText(text);
}
