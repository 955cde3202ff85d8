#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/list_filter.h"
#include "app/query_terms.h"
#include "log/index/positions.h"

class FilterBar;
class LogWork;
class MessageFilter;
class MessageSelection;
class QStatusBar;
class QWidget;

// The filter of the message list: the filter bar's text, plain, as a regular expression or as
// a query, narrows the list to the messages it keeps, and is kept to be applied to the messages
// that come and to a reloaded log.
class FilterController : public QObject {
public:
    // Runs a change of the list's rows so that the selection it moves is not taken for the
    // user's.
    using RowChange = std::function<void(const std::function<void()>& change)>;

    // window shows the filter's progress and faults; rows is the filter the list shows, changed
    // through changeRows; list takes the focus back when the filter is cleared. work and
    // selection must outlive the controller.
    FilterController(QWidget* window, FilterBar* bar, QStatusBar* statusBar, QWidget* list,
                     MessageFilter& rows, RowChange changeRows, LogWork& work,
                     MessageSelection& selection);

    // Filters the list with the bar's text; an empty text clears the filter.
    void apply();
    // Shows every message again and hides the bar.
    void clear();
    // The window's own query terms (such as "marked"), asked for whenever a filter is made.
    void setQueryTerms(std::function<QueryTerms()> terms);
    // What the window's query terms hold changed: a filter set that uses them is applied again.
    void queryTermsChanged();

    // The messages from firstChanged on that the filter set keeps; none without a filter.
    std::vector<std::uint32_t> keptFrom(veltrace::MessageNumber firstChanged);
    // The log was read again: the filter set is applied to it, or cleared when the user
    // cancels that.
    void logReloaded();
    // Another log was opened: no filter is set.
    void logReplaced() { listFilter_.reset(); }

protected:
    // Escape in the list clears the filter that the bar's Escape left standing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tells the fault of the bar's query in the status bar, or, for none, takes back the one
    // told before.
    void showQueryError(const QString& error);
    // The messages the filter keeps, found with a progress window; nothing when cancelled.
    std::optional<std::vector<std::uint32_t>> filteredMessages(ListFilter& filter);
    // Shows only the messages kept, keeping the shown message when it is among them, else
    // choosing the nearest one kept.
    void keep(std::vector<std::uint32_t> kept);

    QWidget* window_;
    FilterBar* bar_;
    QStatusBar* statusBar_;
    QWidget* list_;
    MessageFilter& rows_;
    RowChange changeRows_;
    LogWork& work_;
    MessageSelection& selection_;
    std::function<QueryTerms()> queryTerms_ = [] { return QueryTerms{}; };
    std::unique_ptr<ListFilter> listFilter_;
    QString shownError_;
};
