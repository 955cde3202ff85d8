// Find with a query: Find Next goes to the next message for which the query holds.
#include <QStatusBar>

#include "app/find_dialog.h"
#include "app/find_state.h"
#include "app/information_box.h"
#include "app/load_progress.h"
#include "app/main_window.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"
#include "log/search/message_hits.h"
#include "log/search/query_find.h"

void TFormLog::showNextQueryMatch(const veltrace::SearchPattern& pattern, bool down,
                                  QWidget* owner) {
    FindState& state = *findState_;
    // The query is parsed again only when the last find was not a query or the pattern changed.
    // Otherwise the same evaluator and matcher go on from the current message.
    if (!state.isQuery || !samePattern(pattern, state.pattern)) {
        // An invalid query fails here, before the log is read, and is reported as any fault.
        QueryTerms terms = queryTerms();
        const veltrace::Query query = veltrace::parseQuery(pattern.text, terms.names);
        state.query = std::make_unique<veltrace::QueryEvaluator>(query, pattern.matchCase,
                                                                 std::move(terms.predicates));
        const auto marked = veltrace::markedTextTerm(query, pattern.matchCase);
        state.matcher = marked ? std::make_unique<veltrace::TextMatcher>(*marked) : nullptr;
        state.pattern = pattern;
        state.isQuery = true;
        // A new query forgets where the previous search stood and what it found.
        state.message.reset();
        state.found.clear();
    }
    // The selected message is preferred and the shown one is used otherwise. With neither, there
    // is no place to start from, so nothing is searched.
    const auto current = selectedMessage() ? selectedMessage() : shownMessage_;
    if (!current) {
        return;
    }
    std::optional<veltrace::FoundMessage> found;
    std::optional<veltrace::MessageHit> target;
    try {
        LoadProgress progress(
            this, QString("Searching for \"%1\" ...").arg(veltrace::fromLatin1(pattern.text)),
            progressDelay_);
        const veltrace::SearchProgress report = progress.reporter();
        found = veltrace::findQueryMessage(
            log(), *state.query, current->value, down, report,
            [this](std::size_t m) { return messageFilter_->rowOf(m).has_value(); });
        // The matcher exists only when the query has a marked text term. Its first hit in the
        // found message becomes the place to highlight; otherwise target stays empty.
        if (found && state.matcher) {
            veltrace::ProgressPace pace(report, log().textEnd());
            const auto hits = veltrace::hitsInMessage(log(), *state.matcher, found->message, &pace);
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
    // The wrapped flag goes along, so showFoundMessage knows whether the search went past the end
    // or the start of the log.
    showFoundMessage(veltrace::MessageNumber(found->message), target, found->wrapped, down);
}
