#include "app/message_list_model.h"

#include <algorithm>
#include <climits>

#include "gui/latin1.h"
#include "log/log_index.h"

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent) {}

void MessageListModel::setLog(const veltrace::LogIndex* log) {
    beginResetModel();
    log_ = log;
    rows_.clear();
    endResetModel();
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || log_ == nullptr) {
        return 0;
    }
    // A view counts rows in int; no log of this world holds more messages than that.
    return static_cast<int>(std::min<std::size_t>(log_->messageCount(), INT_MAX));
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
    const auto number = static_cast<std::size_t>(index.row());
    if (auto kept = rows_.find(number)) {
        return *kept;
    }
    veltrace::SummaryRow row;
    try {
        log_->row(number, row);
    } catch (const veltrace::Error&) {
        // The file changed under the view: the row stays blank, and showing the message
        // reports the change.
        return {};
    }
    const QString text = veltrace::fromLatin1(std::string_view(row.data(), row.size()));
    rows_.keep(number, text);
    return text;
}
