#include "app/message_list_model.h"

#include <algorithm>
#include <climits>

#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/log_index.h"

MessageListModel::MessageListModel(const MessageFilter* filter, QObject* parent)
    : QAbstractListModel(parent), filter_(filter) {
    connect(filter, &MessageFilter::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

void MessageListModel::setLog(const veltrace::LogIndex* log) {
    beginResetModel();
    log_ = log;
    endResetModel();
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || log_ == nullptr) {
        return 0;
    }
    // A view counts rows in int; no log of this world holds more messages than that.
    return static_cast<int>(std::min<std::size_t>(filter_->count(), INT_MAX));
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (log_ == nullptr || !index.isValid()) {
        return {};
    }
    if (role == Qt::SizeHintRole && rowSize_.isValid()) {
        return rowSize_;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const auto listRow = static_cast<std::size_t>(index.row());
    // Between a new log and the filter's reset for it the two may disagree for a moment.
    if (listRow >= filter_->count() || filter_->messageAt(listRow) >= log_->messageCount()) {
        return {};
    }
    veltrace::SummaryRow row;
    try {
        log_->row(filter_->messageAt(listRow), row);
    } catch (const veltrace::Error&) {
        // The file changed under the view: the row stays blank, and showing the message
        // reports the change.
        return {};
    }
    return veltrace::fromLatin1(std::string_view(row.data(), row.size()));
}
