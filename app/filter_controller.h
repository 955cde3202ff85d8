#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/list_filter.h"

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

    // The messages from firstChanged on that the filter set keeps; none without a filter.
    std::vector<std::uint32_t> keptFrom(std::size_t firstChanged);
    // The log was read again: the filter set is applied to it, or cleared when the user
    // cancels that.
    void logReloaded();
    // Another log was opened: no filter is set.
    void logReplaced() { listFilter_.reset(); }

private:
    // The messages the filter keeps, found with a progress window; nothing when cancelled.
    std::optional<std::vector<std::uint32_t>> filteredMessages(ListFilter& filter);

    QWidget* window_;
    FilterBar* bar_;
    QStatusBar* statusBar_;
    QWidget* list_;
    MessageFilter& rows_;
    RowChange changeRows_;
    LogWork& work_;
    MessageSelection& selection_;
    std::unique_ptr<ListFilter> listFilter_;
};
