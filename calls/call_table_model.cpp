/*
 * Shows the call table of a CallCounting as a Qt table model whose rows are a list of call
 * numbers, shown_, filtered by a text and ordered by a column. listAnew rebuilds shown_ from
 * nothing, and reset wraps that in a model reset. update instead removes, refreshes and appends
 * rows, but only while shown_ holds every call in call order, so a running count can grow the view
 * without a reset. Cell texts come from callFields and are cached for one call at a time.
 */
#include "calls/call_table_model.h"

#include <QColor>
#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "calls/call_counting.h"

namespace {

// Only the columns that the model treats specially are named here. The values are positions in
// veltrace::kCallColumns and in the fields callFields returns, so they must stay in step with
// them. Unnamed columns are numeric.
enum Column : int {
    kCall = 0,
    kStart = 4,
    kAnswer = 5,
    kEnd = 6,
    kSetupFrom = 10,
    kTei = 11,
    kCalling = 13,
    kCalled = 14,
    kState = 15,
    kCauseText = 17,
    kClearedBy = 18,
};

// Text columns sort by their text and align left; every other column is parsed as a number and
// aligns right.
bool isTextColumn(int column) {
    return column == kSetupFrom || column == kTei || column == kCalling || column == kCalled ||
           column == kState || column == kCauseText || column == kClearedBy;
}

// How a row sorts under a column: unknown values after the known ones.
struct SortKey {
    bool known = false;
    double number = 0;
    std::string text;
};

// In numeric columns strtod reads the leading number, so "12 ms" sorts as 12 and a text with no
// leading number sorts as 0. An empty field is unknown in every column except the three time
// columns.
SortKey sortKey(const veltrace::Call& call, int column, const std::string& field) {
    if (column == kStart || column == kAnswer || column == kEnd) {
        // On the log's time line, so that a call after midnight sorts after those before.
        const veltrace::CallTime time = column == kStart    ? veltrace::CallTime::Start
                                        : column == kAnswer ? veltrace::CallTime::Answer
                                                            : veltrace::CallTime::End;
        const std::int64_t place = call.place(time);
        return {place != veltrace::Call::kNoPlace, static_cast<double>(place), {}};
    }
    if (field.empty()) {
        return {};
    }
    if (isTextColumn(column)) {
        return {true, 0, field};
    }
    return {true, std::strtod(field.c_str(), nullptr), {}};
}

}  // namespace

CallTableModel::CallTableModel(CallCounting& counting, QObject* parent)
    : QAbstractTableModel(parent), counting_(counting) {}

int CallTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int CallTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(veltrace::kCallColumns.size());
}

const CallTableModel::Fields& CallTableModel::fieldsOf(std::size_t call) const {
    // A repeated request for the same call returns the cached texts. update and reset clear
    // cachedCall_ because the table may have changed that call's texts.
    if (cachedCall_ != call) {
        cachedFields_ = veltrace::callFields(counting_.table(), call);
        cachedCall_ = call;
    }
    return cachedFields_;
}

QVariant CallTableModel::data(const QModelIndex& index, int role) const {
    // An index at or past the end of shown_ gets no data instead of reading past the list.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const std::size_t call = callAt(index.row());
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromLatin1(fieldsOf(call)[static_cast<std::size_t>(column)]);
        case Qt::TextAlignmentRole:
            return static_cast<int>(isTextColumn(column) ? Qt::AlignLeft | Qt::AlignVCenter
                                                         : Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (column == kState) {
                // Only the state column is coloured: red for rejected or cancelled calls, gray for
                // unknown ones, and the view's default otherwise.
                switch (veltrace::callState(counting_.table().calls()[call])) {
                    case veltrace::CallState::Rejected:
                    case veltrace::CallState::Cancelled:
                        return QColor(Qt::red);
                    case veltrace::CallState::Unknown:
                        return QColor(Qt::gray);
                    default:
                        break;
                }
            }
            return {};
        default:
            return {};
    }
}

QVariant CallTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromLatin1(veltrace::kCallColumns[static_cast<std::size_t>(section)]);
}

void CallTableModel::sort(int column, Qt::SortOrder order) {
    // Nothing is sorted in place; the column and order are stored so that every later listAnew
    // keeps them.
    sortColumn_ = column;
    sortOrder_ = order;
    reset();
}

void CallTableModel::setFilterText(const QString& text) {
    filter_ = text;
    reset();
}

bool CallTableModel::kept(std::size_t call) const {
    if (filter_.isEmpty()) {
        return true;
    }
    for (const std::string& field : fieldsOf(call)) {
        // Each field is matched on its own, so a text that runs across two cells does not match.
        if (QString::fromLatin1(field).contains(filter_, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool CallTableModel::inCallOrder() const {
    // Only when there is no filter and the order is ascending by call are new calls sure to belong
    // at the end, which is what update relies on.
    return filter_.isEmpty() && sortColumn_ == kCall && sortOrder_ == Qt::AscendingOrder;
}

void CallTableModel::update() {
    if (!inCallOrder()) {
        reset();
        return;
    }
    // takeChangedCalls empties the counting's list, so each change is signalled once.
    const std::vector<std::uint32_t> changed = counting_.takeChangedCalls();
    cachedCall_.reset();
    const std::size_t calls = counting_.table().size();
    // Rows past the table's new end are removed first, so the changed-call rows signalled below
    // are all in range.
    if (calls < shown_.size()) {
        beginRemoveRows({}, static_cast<int>(calls), static_cast<int>(shown_.size()) - 1);
        shown_.resize(calls);
        endRemoveRows();
    }
    for (const std::uint32_t call : changed) {
        // In call order shown_[k] equals k, so a call's number is its row. Changed calls beyond
        // shown_ are new and are inserted below instead.
        if (call < shown_.size()) {
            const QModelIndex row = index(static_cast<int>(call), 0);
            emit dataChanged(row, row.siblingAtColumn(columnCount() - 1));
        }
    }
    if (calls > shown_.size()) {
        beginInsertRows({}, static_cast<int>(shown_.size()), static_cast<int>(calls) - 1);
        for (std::size_t call = shown_.size(); call < calls; ++call) {
            shown_.push_back(static_cast<std::uint32_t>(call));
        }
        endInsertRows();
    }
}

void CallTableModel::reset() {
    beginResetModel();
    // The pending changes are taken and dropped, since a reset redraws every row anyway.
    counting_.takeChangedCalls();
    cachedCall_.reset();
    listAnew();
    endResetModel();
}

void CallTableModel::listAnew() {
    shown_.clear();
    const std::vector<veltrace::Call>& calls = counting_.table().calls();
    std::vector<SortKey> keys;
    for (std::size_t call = 0; call < calls.size(); ++call) {
        if (!kept(call)) {
            continue;
        }
        shown_.push_back(static_cast<std::uint32_t>(call));
        // A key is pushed with each kept call, so keys[k] belongs to shown_[k]. Sorting by the
        // call column needs no keys.
        if (sortColumn_ != kCall) {
            keys.push_back(sortKey(calls[call], sortColumn_,
                                   fieldsOf(call)[static_cast<std::size_t>(sortColumn_)]));
        }
    }
    if (sortColumn_ == kCall) {
        if (sortOrder_ == Qt::DescendingOrder) {
            std::reverse(shown_.begin(), shown_.end());
        }
        return;
    }
    // Indices into shown_ are sorted instead of shown_ itself, so each key stays paired with its
    // call. stable_sort keeps equal keys in call order.
    std::vector<std::size_t> order(shown_.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    const bool ascending = sortOrder_ == Qt::AscendingOrder;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const SortKey& x = keys[a];
        const SortKey& y = keys[b];
        // Unknown keys go after known ones in both orders, because the ascending flag only decides
        // between two known keys. A call with no answer time stays below every answered call
        // either way.
        if (x.known != y.known) {
            return x.known;
        }
        if (!x.known) {
            return false;
        }
        // Number first, then text: text columns all have the number 0 and so compare by text,
        // while numeric columns have empty text.
        const auto xValue = std::tie(x.number, x.text);
        const auto yValue = std::tie(y.number, y.text);
        return ascending ? xValue < yValue : yValue < xValue;
    });
    std::vector<std::uint32_t> sorted;
    sorted.reserve(order.size());
    for (const std::size_t k : order) {
        sorted.push_back(shown_[k]);
    }
    shown_ = std::move(sorted);
}

std::optional<int> CallTableModel::rowOf(std::size_t call) const {
    // The search is linear over the shown rows.
    const auto found = std::find(shown_.begin(), shown_.end(), call);
    if (found == shown_.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - shown_.begin());
}
