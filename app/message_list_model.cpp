/*
 * Serves the filtered message list to a view. Row i shows the filter's i-th message, read through
 * rowText and cached in rows_ until the log changes. Filter changes and setLog reset the view.
 * logExtended refreshes the changed tail and appends new rows. Background, mark and reference
 * roles come from the colouring rules and the two callbacks. An optional extra column is appended
 * using the previous shown message's time key.
 */
#include "app/message_list_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <climits>

#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"
#include "log/row/time_key.h"
#include "log/search/colour_rules.h"

namespace {

// A rule's colour as a row's background: mostly white, so that black text stays readable on
// whatever colour the user chose.
QColor rowBackground(std::uint32_t colour) {
    auto light = [](std::uint32_t channel) {
        // Each channel keeps 30% of its distance from white: 0 becomes 255 - 76 = 179, and 128
        // becomes 255 - 38 = 217.
        return static_cast<int>(255 - (255 - channel) * 3 / 10);
    };
    return {light((colour >> 16) & 0xff), light((colour >> 8) & 0xff), light(colour & 0xff)};
}

}  // namespace

MessageListModel::MessageListModel(const MessageFilter* filter, QObject* parent)
    : QAbstractListModel(parent), filter_(filter) {
    connect(filter, &MessageFilter::changed, this, [this] {
        beginResetModel();
        // rowCount_ changes only between beginResetModel and endResetModel, so views never see a
        // count they were not told of.
        rowCount_ = shownRows();
        endResetModel();
    });
}

void MessageListModel::setLog(const veltrace::LogIndex* log) {
    beginResetModel();
    log_ = log;
    rows_.clear();
    if (colouring_ != nullptr) {
        colouring_->reset();
    }
    rowCount_ = shownRows();
    endResetModel();
}

void MessageListModel::logExtended(veltrace::MessageNumber firstChanged) {
    // Cached rows from firstChanged on are forgotten because they may now read differently.
    rows_.forgetFrom(firstChanged.value);
    if (colouring_ != nullptr) {
        colouring_->logExtended(firstChanged);
    }
    const int before = rowCount_;
    const int now = shownRows();
    // The rows are messages in ascending order: those of firstChanged on end the list.
    const std::size_t firstRow =
        filter_->nearestRowOf(firstChanged.value).value_or(static_cast<std::size_t>(before));
    if (firstRow < static_cast<std::size_t>(before)) {
        emit dataChanged(index(static_cast<int>(firstRow)), index(before - 1));
    }
    if (now > before) {
        beginInsertRows(QModelIndex(), before, now - 1);
        rowCount_ = now;
        endInsertRows();
    }
}

void MessageListModel::setColouring(veltrace::RowColouring* colouring) {
    colouring_ = colouring;
    coloursChanged();
}

void MessageListModel::coloursChanged() {
    if (rowCount_ > 0) {
        emit dataChanged(index(0), index(rowCount_ - 1), {Qt::BackgroundRole});
    }
}

QVariant MessageListModel::background(std::size_t message) const {
    if (colouring_ == nullptr || !colouring_->active()) {
        return {};
    }
    // Whether a colour was already known is checked before asking for it, so colourWorkedOut fires
    // only on the first computation.
    const bool known = colouring_->knownColourOf(veltrace::MessageNumber(message)).has_value();
    std::optional<std::uint32_t> colour;
    try {
        colour = colouring_->colourOf(*log_, veltrace::MessageNumber(message));
    } catch (const veltrace::Error&) {
        emit rowUnreadable();
        return {};
    }
    if (!colour) {
        return {};
    }
    if (!known) {
        emit colourWorkedOut();
    }
    return QBrush(rowBackground(*colour));
}

int MessageListModel::shownRows() const {
    // A view counts rows in int; no log of this world holds more messages than that.
    return log_ == nullptr ? 0 : static_cast<int>(std::min<std::size_t>(filter_->count(), INT_MAX));
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowCount_;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (log_ == nullptr || !index.isValid()) {
        return {};
    }
    // Size hints are answered before the bounds checks, so every row has the same size even while
    // the filter and the log disagree.
    if (role == Qt::SizeHintRole && rowSize_.isValid()) {
        return rowSize_;
    }
    const auto listRow = static_cast<std::size_t>(index.row());
    // Between a new log and the filter's reset for it the two may disagree for a moment.
    if (listRow >= filter_->count() || filter_->messageAt(listRow) >= log_->messageCount()) {
        return {};
    }
    const std::size_t number = filter_->messageAt(listRow);
    if (role == Qt::BackgroundRole) {
        return background(number);
    }
    if (role == kMarkedRole) {
        return marked_ && marked_(number);
    }
    if (role == kReferenceRole) {
        return reference_ && reference_(number);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const QString text = rowText(number);
    // Without an extra column, or for a row that could not be read, the row text is returned as it
    // is.
    if (!extraColumn_ || text.isEmpty()) {
        return text;
    }
    // Rows are Latin-1: their bytes come back unchanged.
    const QByteArray bytes = text.toLatin1();
    // The first row has no previous message, and its previous time key is read from empty bytes.
    std::optional<std::size_t> previous;
    QByteArray previousBytes;
    if (listRow > 0) {
        previous = filter_->messageAt(listRow - 1);
        previousBytes = rowText(*previous).toLatin1();
    }
    return text +
           extraColumn_(number,
                        veltrace::rowTimeKey(std::string_view(bytes.constData(), bytes.size())),
                        previous,
                        veltrace::rowTimeKey(
                            std::string_view(previousBytes.constData(), previousBytes.size())));
}

QString MessageListModel::rowText(std::size_t number) const {
    // Only rows read successfully are cached, so a failed row is read again at the next repaint.
    if (auto kept = rows_.find(number)) {
        return *kept;
    }
    veltrace::SummaryRow row;
    try {
        log_->row(veltrace::MessageNumber(number), row);
    } catch (const veltrace::Error&) {
        // The file changed under the view: the row stays blank until the log is looked at.
        emit rowUnreadable();
        return {};
    }
    const QString text = veltrace::fromLatin1(std::string_view(row.data(), row.size()));
    rows_.keep(number, text);
    return text;
}

void MessageListModel::setExtraColumn(ExtraColumn column) {
    extraColumn_ = std::move(column);
    rowsRestyled();
}

void MessageListModel::rowsRestyled() {
    if (rowCount_ > 0) {
        emit dataChanged(index(0), index(rowCount_ - 1));
    }
}
