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
    rowCount_ = shownRows();
    endResetModel();
}

void MessageListModel::logExtended(std::size_t firstChanged) {
    rows_.forgetFrom(firstChanged);
    const int before = rowCount_;
    const int now = shownRows();
    if (firstChanged < static_cast<std::size_t>(before)) {
        emit dataChanged(index(static_cast<int>(firstChanged)), index(before - 1));
    }
    if (now > before) {
        beginInsertRows(QModelIndex(), before, now - 1);
        rowCount_ = now;
        endInsertRows();
    }
}

int MessageListModel::shownRows() const {
    // A view counts rows in int; no log of this world holds more messages than that.
    return log_ == nullptr ? 0
                           : static_cast<int>(std::min<std::size_t>(log_->messageCount(), INT_MAX));
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowCount_;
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
        // The file changed under the view: the row stays blank until the log is looked at.
        emit rowUnreadable();
        return {};
    }
    const QString text = veltrace::fromLatin1(std::string_view(row.data(), row.size()));
    rows_.keep(number, text);
    return text;
}
