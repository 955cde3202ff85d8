/*
 * Runs Find Next and Find Previous for the find dialog's text or query, and keeps a count of every
 * match in the background. A search keeps its state in state_: the pattern, a TextMatcher or
 * QueryEvaluator, the message and hit shown last, and the messages gone to; a changed pattern
 * rebuilds it and starts a new count. Each search runs inside runLogWork with a progress window,
 * steps only through messages the list shows, and ends in showFoundMessage, which selects the
 * message and marks the hit in its pane. The count is a MatchCount stepped by a LogSweep, woken
 * whenever a count is made or the log is read or grows.
 */
#include "app/find_controller.h"

#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <algorithm>

#include "app/find_dialog.h"
#include "app/information_box.h"
#include "app/load_progress.h"
#include "app/log_work.h"
#include "app/message_selection.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/cut_lines.h"
#include "log/index/log_index.h"
#include "log/search/message_hits.h"
#include "log/search/message_search.h"
#include "log/search/query_find.h"

// Two patterns are one search only when text, case matching and regular-expression mode all agree;
// a change of any of them restarts the search state and the count.
bool samePattern(const veltrace::SearchPattern& a, const veltrace::SearchPattern& b) {
    return a.text == b.text && a.matchCase == b.matchCase &&
           a.regularExpression == b.regularExpression;
}

FindController::FindController(QWidget* window, TFindDialog* dialog,
                               std::array<QPlainTextEdit*, 3> panes, QStatusBar* statusBar,
                               LogWork& work, MessageSelection& selection)
    : window_(window),
      dialog_(dialog),
      panes_(panes),
      statusBar_(statusBar),
      work_(work),
      selection_(selection) {
    connect(dialog_, &TFindDialog::findNext, this, [this] {
        veltrace::runGuarded(dialog_, [this] { findNext(dialog_->searchesDown(), dialog_); });
    });
    // The sweep's step gives no result while no count exists, so it has nothing to do before the
    // first search; its position is the count's searched end, 0 without a count.
    countSweep_ = new LogSweep([this] { return &work_.log(); },
                               [this](const veltrace::LogIndex& log,
                                      const std::function<bool()>& goOn) -> std::optional<bool> {
                                   if (!count_) {
                                       return std::nullopt;
                                   }
                                   return count_->step(log, goOn);
                               },
                               [this] { return count_ ? count_->searchedEnd().value : 0; }, this);
    connect(countSweep_, &LogSweep::progressed, this, [this] {
        if (matchesCounted_) {
            matchesCounted_();
        }
    });
    // Queued, so readFailed runs later from the event loop rather than inside the sweep's signal.
    connect(
        countSweep_, &LogSweep::logUnreadable, this,
        [this] { veltrace::runGuarded(window_, [this] { work_.readFailed(); }); },
        Qt::QueuedConnection);
}

const std::vector<std::uint32_t>& FindController::matches() const {
    // The static empty vector lets a reference be returned before any count exists.
    static const std::vector<std::uint32_t> none;
    return count_ ? count_->matches() : none;
}

bool FindController::matchesCounted() const {
    // False without a count; true once the searched end reaches the log's message count.
    return count_ && count_->searchedEnd().value >= work_.log().messageCount();
}

void FindController::countMatches(veltrace::MatchCount::BlockSearch search) {
    // The new count replaces the old one and its matches, and listeners are told at once so they
    // see the emptied count before the sweep fills it.
    count_ = std::make_unique<veltrace::MatchCount>(std::move(search));
    if (matchesCounted_) {
        matchesCounted_();
    }
    countSweep_->wake();
}

void FindController::logRead() {
    if (count_) {
        // A log read anew is counted again from its first message.
        count_->searchAgainFrom(veltrace::MessageNumber(0));
        countSweep_->wake();
    }
}

void FindController::logGrew() {
    if (count_) {
        // The last message counted may have gained lines.
        const std::size_t end = count_->searchedEnd().value;
        // With the searched end at 10, the count goes on from message 9, so that message is
        // counted again; an end of 0 stays 0 rather than going below it.
        count_->searchAgainFrom(veltrace::MessageNumber(end == 0 ? 0 : end - 1));
        countSweep_->wake();
    }
}

void FindController::open() {
    const QRect outer = window_->frameGeometry();
    // The dialog's top left goes to the horizontal middle of the window's frame, 20 pixels below
    // its top.
    dialog_->move(outer.left() + outer.width() / 2, outer.top() + 20);
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    dialog_->focusText();
}

void FindController::logReplaced() {
    // Only the place and the messages gone to are dropped, so the next search starts from the
    // selection; the pattern and matcher are kept.
    state_.message.reset();
    state_.found.clear();
    if (foundChanged_) {
        foundChanged_();
    }
}

bool FindController::shownInList(veltrace::MessageNumber message) const {
    // rowOf, not the nearest row: a message counts only when it has its own row in the list.
    return work_.messageFilter().rowOf(message.value).has_value();
}

std::optional<veltrace::MessageNumber> FindController::startMessage() const {
    const auto selected = selection_.selectedMessage();
    return selected ? selected : selection_.shownMessage();
}

void FindController::findNext(bool down, QWidget* owner) {
    // findNext itself, with the same direction and owner, is handed to runLogWork as the search to
    // run again.
    work_.runLogWork([&] { showNextHit(down, owner); },
                     [this, down, owner] { findNext(down, owner); });
}

void FindController::showNextHit(bool down, QWidget* owner) {
    const veltrace::SearchPattern pattern = dialog_->pattern();
    FindState& state = state_;
    if (pattern.text.empty()) {
        open();  // nothing to look for yet: ask for it
        return;
    }
    if (dialog_->query()) {
        showNextQueryMatch(pattern, down, owner);
        return;
    }
    // The text state is rebuilt when there is none, when the last search was a query, or when the
    // pattern changed; the count gets a matcher of its own.
    if (!state.matcher || state.isQuery || !samePattern(pattern, state.pattern)) {
        state.matcher = std::make_unique<veltrace::TextMatcher>(pattern);
        state.query.reset();
        state.isQuery = false;
        state.pattern = pattern;
        state.message.reset();
        state.found.clear();
        countMatches(veltrace::textBlockSearch(std::make_shared<veltrace::TextMatcher>(pattern)));
    }
    const auto current = startMessage();
    // With no message selected or shown there is nowhere to start, and nothing is reported.
    if (!current) {
        return;
    }
    const veltrace::TextMatcher& matcher = *state.matcher;
    veltrace::MessageNumber message = *current;
    std::optional<veltrace::MessageHit> target;
    bool wrapped = false;
    bool notFound = false;
    try {
        LoadProgress progress(
            window_, QString("Searching for \"%1\" ...").arg(veltrace::fromLatin1(pattern.text)),
            work_.progressDelay());
        const veltrace::SearchProgress report = progress.reporter();
        // The pace measures progress against the log's text end.
        veltrace::ProgressPace pace(report, work_.log().textEnd().value);
        auto hits = veltrace::hitsInMessage(work_.log(), matcher, message, &pace);
        // Within the message of the last match, hits are taken in order around it: with hits h1,
        // h2, h3 and h2 shown last, down takes h3 and up takes h1; from h3 down or h1 up there is
        // none and the search moves on.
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
            // findMessage looks past message in the search's direction, block by block, skips
            // messages without a row in the list, and may wrap around the log's end, which it
            // reports.
            const auto found = veltrace::findMessage(
                work_.log(), matcher, message, down, report, veltrace::kSearchBlockBytes,
                [this](veltrace::MessageNumber m) { return shownInList(m); });
            if (found) {
                message = found->message;
                wrapped = found->wrapped;
                hits = veltrace::hitsInMessage(work_.log(), matcher, message, &pace);
                // A message the search found is shown even where no hit can be marked in it.
                if (!hits.empty()) {
                    target = down ? hits.front() : hits.back();
                }
            }
            // Not found only when findMessage was needed and found nothing; a hit within the start
            // message leaves this false.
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
    showFoundMessage(message, target, wrapped, down);
}

void FindController::showFoundMessage(veltrace::MessageNumber message,
                                      const std::optional<veltrace::MessageHit>& target,
                                      bool wrapped, bool down) {
    FindState& state = state_;
    // Going to a match is the user's choice of a message: the end of the log is no longer followed.
    work_.stopFollowing();
    state.message = message;
    // Without a target the hit is stored as a default MessageHit.
    state.hit = target.value_or(veltrace::MessageHit{});
    // found stays ascending without duplicates: a message is inserted at its lower bound only when
    // absent, and listeners are told only then.
    if (const auto at = std::lower_bound(state.found.begin(), state.found.end(), message.value);
        at == state.found.end() || *at != message.value) {
        state.found.insert(at, message.value);
        if (foundChanged_) {
            foundChanged_();
        }
    }
    // The message is chosen only when it is not already selected.
    if (selection_.selectedMessage() != message) {
        selection_.chooseMessage(message, MessageSelection::Chooser::User);
    }
    // Every pane's selection is cleared first, so only the new match is marked.
    for (QPlainTextEdit* pane : panes_) {
        QTextCursor cursor = pane->textCursor();
        cursor.clearSelection();
        pane->setTextCursor(cursor);
    }
    if (target && target->place != veltrace::HitPlace::Summary) {
        // Each place other than Summary picks its pane by its value less one; a Summary hit or no
        // target marks nothing.
        QPlainTextEdit* pane = panes_[static_cast<int>(target->place) - 1];
        const QTextBlock line = pane->document()->findBlockByNumber(static_cast<int>(target->line));
        QTextCursor cursor(line);
        if (target->beyondShown) {
            // The pane shows the line cut, with a note of its length: the note is marked.
            const int shown = static_cast<int>(std::min(target->start, veltrace::kShownLineLength));
            // The mark runs from the hit's start, held to the shown length, to the end of the
            // line; the block's length counts its separator, hence the one less.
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
    // The notes are joined with a space; with none, any earlier note is cleared.
    if (notes.isEmpty()) {
        statusBar_->clearMessage();
    } else {
        statusBar_->showMessage(notes.join(' '));
    }
}

void FindController::setQueryTerms(std::function<QueryTerms()> terms) {
    queryTerms_ = std::move(terms);
    dialog_->setQueryTermNames(queryTerms_().names);
}

void FindController::showNextQueryMatch(const veltrace::SearchPattern& pattern, bool down,
                                        QWidget* owner) {
    FindState& state = state_;
    // The query state is rebuilt when the last search was text or the pattern changed;
    // markedTextTerm gives the text to mark in a found message, and without one no hit is marked.
    if (!state.isQuery || !samePattern(pattern, state.pattern)) {
        // An invalid query fails here, before the log is read, and is reported as any fault.
        QueryTerms terms = queryTerms_();
        const veltrace::Query query = veltrace::parseQuery(pattern.text, terms.names);
        state.query = std::make_unique<veltrace::QueryEvaluator>(query, pattern.matchCase,
                                                                 std::move(terms.predicates));
        state.query->setCallMembership(std::move(terms.callMembership));
        const auto marked = veltrace::markedTextTerm(query, pattern.matchCase);
        state.matcher = marked ? std::make_unique<veltrace::TextMatcher>(*marked) : nullptr;
        state.pattern = pattern;
        state.isQuery = true;
        state.message.reset();
        state.found.clear();
        // The count gets an evaluator of its own, made from a fresh call for the query terms.
        countMatches(veltrace::queryBlockSearch(std::make_shared<veltrace::QueryEvaluator>(
            query, pattern.matchCase, queryTerms_().predicates)));
    }
    const auto current = startMessage();
    if (!current) {
        return;
    }
    std::optional<veltrace::FoundMessage> found;
    std::optional<veltrace::MessageHit> target;
    try {
        LoadProgress progress(
            window_, QString("Searching for \"%1\" ...").arg(veltrace::fromLatin1(pattern.text)),
            work_.progressDelay());
        const veltrace::SearchProgress report = progress.reporter();
        found = veltrace::findQueryMessage(
            work_.log(), *state.query, *current, down, report,
            [this](veltrace::MessageNumber m) { return shownInList(m); });
        // Only the found message's first hit is marked, whichever way the search went.
        if (found && state.matcher) {
            veltrace::ProgressPace pace(report, work_.log().textEnd().value);
            const auto hits =
                veltrace::hitsInMessage(work_.log(), *state.matcher, found->message, &pace);
            if (!hits.empty()) {
                target = hits.front();
            }
        }
    } catch (const veltrace::SearchCancelled&) {
        return;
    }
    if (!found) {
        showInformation(owner, "FindNotFound",
                        QString("Cannot find \"%1\".").arg(veltrace::fromLatin1(pattern.text)));
        return;
    }
    showFoundMessage(veltrace::MessageNumber(found->message), target, found->wrapped, down);
}
