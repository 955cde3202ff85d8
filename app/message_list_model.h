#pragma once

#include <QAbstractListModel>
#include <QSize>
#include <functional>
#include <optional>
#include <string_view>

#include "app/row_cache.h"
#include "log/index/positions.h"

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
    // Whether a row's message is marked, as data of this role.
    static constexpr int kMarkedRole = Qt::UserRole + 1;
    // Whether a row's message is the time reference, as data of this role.
    static constexpr int kReferenceRole = Qt::UserRole + 2;
    // The text of a column after the designed ones, from the row's message and time key and
    // from the previous shown message and its time key, when there is one.
    using ExtraColumn =
        std::function<QString(std::size_t message, std::string_view time,
                              std::optional<std::size_t> previous, std::string_view previousTime)>;

    // The filter decides which messages the rows show; it must outlive the model.
    explicit MessageListModel(const MessageFilter* filter, QObject* parent = nullptr);

    // The log whose rows are served; it must outlive its use here. Resets every view and forgets
    // the rows of the log before.
    void setLog(const veltrace::LogIndex* log);

    // The log grew: rows from firstChanged on may read differently, and new rows follow the last.
    void logExtended(veltrace::MessageNumber firstChanged);

    // The colour rules that give rows their background; they must outlive the model, which
    // tells them when the log is another or grew. A colour is light, so the text stays readable.
    void setColouring(veltrace::RowColouring* colouring);
    // Shows the rows with the colours of changed rules.
    void coloursChanged();

    // Every row has this size, so a view lays out millions of rows without asking each.
    void setRowSize(QSize size) { rowSize_ = size; }
    QSize rowSize() const { return rowSize_; }

    void setMarked(std::function<bool(std::size_t message)> marked) { marked_ = std::move(marked); }
    void setReference(std::function<bool(std::size_t message)> reference) {
        reference_ = std::move(reference);
    }
    // Shows the column after the designed ones, or none without one.
    void setExtraColumn(ExtraColumn column);
    // What the marks or the extra column show may have changed in every row.
    void rowsRestyled();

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
    // The row of the message as read from the log (kept for the next repaints); empty when it
    // cannot be read.
    QString rowText(std::size_t message) const;

    const veltrace::LogIndex* log_ = nullptr;
    const MessageFilter* filter_;
    int rowCount_ = 0;  // as the views were last told
    QSize rowSize_;
    mutable RowCache rows_;
    veltrace::RowColouring* colouring_ = nullptr;
    std::function<bool(std::size_t)> marked_;
    std::function<bool(std::size_t)> reference_;
    ExtraColumn extraColumn_;
};
