#pragma once

#include <QAbstractListModel>
#include <QSize>

class MessageFilter;

namespace veltrace {
class LogIndex;
}

// The message list as a view sees it: one summary row per shown message, read from the log only
// when the view shows it, so that a log of millions of messages opens and scrolls at once.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The filter decides which messages the rows show; it must outlive the model.
    explicit MessageListModel(const MessageFilter* filter, QObject* parent = nullptr);

    // The log whose rows are served; it must outlive its use here. Resets every view.
    void setLog(const veltrace::LogIndex* log);

    // Every row has this size, so a view lays out millions of rows without asking each.
    void setRowSize(QSize size) { rowSize_ = size; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const veltrace::LogIndex* log_ = nullptr;
    const MessageFilter* filter_;
    QSize rowSize_;
};
