#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "log/calls/call_fields.h"

class CallCounting;

// The calls counted so far as a table, one row per call and the columns of a calls listing:
// the calls whose row contains a text, in the order of a column. Rows are the calls' numbers
// in a list of their own; texts are made from the call table when a view asks for them.
class CallTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CallTableModel(CallCounting& counting, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Keeps the calls whose row contains text, without regard to case (all for an empty one).
    void setFilterText(const QString& text);
    // Takes in the calls the count added or changed: added to the end while the rows are all
    // calls in their own order, otherwise listed anew.
    void update();
    // Lists the calls anew, as after another log or other rules.
    void reset();

    // The number (from 0) of the call shown in a row, and the row of a call if it is shown.
    std::size_t callAt(int row) const { return shown_[static_cast<std::size_t>(row)]; }
    std::optional<int> rowOf(std::size_t call) const;
    const std::vector<std::uint32_t>& shownCalls() const { return shown_; }

private:
    using Fields = std::array<std::string, veltrace::kCallColumns.size()>;

    const Fields& fieldsOf(std::size_t call) const;
    bool kept(std::size_t call) const;
    // The rows are every call in its own order, so that new calls are added at the end.
    bool inCallOrder() const;
    void listAnew();

    CallCounting& counting_;
    QString filter_;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<std::uint32_t> shown_;
    // The texts of the call a view asked for last: a view asks for a row's cells one by one.
    mutable std::optional<std::size_t> cachedCall_;
    mutable Fields cachedFields_;
};
