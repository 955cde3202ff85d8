#pragma once

#include <QObject>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/find_state.h"
#include "app/log_sweep.h"
#include "app/query_terms.h"
#include "log/index/positions.h"
#include "log/search/match_count.h"

class LogWork;
class MessageSelection;
class QPlainTextEdit;
class QStatusBar;
class QWidget;
class TFindDialog;

// Find: Find Next and Find Previous go from the selected message to the next match of the find
// dialog's text or query among the messages the list shows, and mark the match in its pane.
class FindController : public QObject {
public:
    // window places the dialog and shows the search's progress; panes are the top, middle and
    // bottom pane, in which a match is marked; statusBar takes the notes of a search. work and
    // selection must outlive the controller.
    FindController(QWidget* window, TFindDialog* dialog, std::array<QPlainTextEdit*, 3> panes,
                   QStatusBar* statusBar, LogWork& work, MessageSelection& selection);

    // Shows the find dialog, ready for the text.
    void open();
    // Goes to the next (down) or previous match; owner reports that there is none.
    void findNext(bool down, QWidget* owner);

    // The messages the search went to, ascending; changed runs whenever they change.
    const std::vector<std::size_t>& found() const { return state_.found; }
    void onFoundChanged(std::function<void()> changed) { foundChanged_ = std::move(changed); }

    // Every message of the log that the last search's text or query matches, ascending, as far
    // as the count has come; it runs in the background from the first search of a text on.
    // counted runs as it goes on.
    const std::vector<std::uint32_t>& matches() const;
    // Whether the count has come to the log's end.
    bool matchesCounted() const;
    void onMatchesCounted(std::function<void()> counted) { matchesCounted_ = std::move(counted); }

    // Another log was opened: the search starts anew in it.
    void logReplaced();
    // The log was read anew, another or the same one reloaded: the matches are counted again.
    void logRead();
    // The log grew: the count goes on over what came.
    void logGrew();
    // The window's own query terms (such as "marked"), asked for whenever a query is made.
    void setQueryTerms(std::function<QueryTerms()> terms);

private:
    // The message a search goes on from: the selected one, else the one the panes show.
    std::optional<veltrace::MessageNumber> startMessage() const;
    // Whether the list has a row for the message: Find goes only to those.
    bool shownInList(veltrace::MessageNumber message) const;
    void showNextHit(bool down, QWidget* owner);
    void showNextQueryMatch(const veltrace::SearchPattern& pattern, bool down, QWidget* owner);
    // Selects a message found, marking the hit in its panes when there is one.
    void showFoundMessage(veltrace::MessageNumber message,
                          const std::optional<veltrace::MessageHit>& target, bool wrapped,
                          bool down);
    // Counts the matches of a new search, with a search of its own.
    void countMatches(veltrace::MatchCount::BlockSearch search);

    QWidget* window_;
    TFindDialog* dialog_;
    std::array<QPlainTextEdit*, 3> panes_;
    QStatusBar* statusBar_;
    LogWork& work_;
    MessageSelection& selection_;
    FindState state_;
    std::function<void()> foundChanged_;
    std::unique_ptr<veltrace::MatchCount> count_;
    LogSweep* countSweep_;
    std::function<void()> matchesCounted_;
    std::function<QueryTerms()> queryTerms_ = [] { return QueryTerms{}; };
};
