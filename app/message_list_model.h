#pragma once

#include <QAbstractListModel>
#include <QSize>

#include "app/row_cache.h"

class MessageFilter;

namespace veltrace {
class LogIndex;
class RowColouring;
}  // namespace veltrace

// The message list as a view sees it: one summary row per shown message, read from the log when
// the view first shows it and kept for the next repaints, so that a log of millions of messages
// opens and scrolls at once.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The filter decides which messages the rows show; it must outlive the model.
    explicit MessageListModel(const MessageFilter* filter, QObject* parent = nullptr);

    // The log whose rows are served; it must outlive its use here. Resets every view and forgets
    // the rows of the log before.
    void setLog(const veltrace::LogIndex* log);

    // The log grew: rows from firstChanged on may read differently, and new rows follow the last.
    void logExtended(std::size_t firstChanged);

    // The colour rules that give rows their background; they must outlive the model, which
    // tells them when the log is another or grew. A colour is light, so the text stays readable.
    void setColouring(veltrace::RowColouring* colouring);
    // Shows the rows with the colours of changed rules.
    void coloursChanged();

    // Every row has this size, so a view lays out millions of rows without asking each.
    void setRowSize(QSize size) { rowSize_ = size; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // A row could not be read back: the file has changed since it was indexed.
    void rowUnreadable() const;
    // A row's colour was worked out for the first time.
    void colourWorkedOut() const;

private:
    int shownRows() const;
    QVariant background(std::size_t message) const;

    const veltrace::LogIndex* log_ = nullptr;
    const MessageFilter* filter_;
    int rowCount_ = 0;  // as the views were last told
    QSize rowSize_;
    mutable RowCache rows_;
    veltrace::RowColouring* colouring_ = nullptr;
};
