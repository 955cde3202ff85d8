#pragma once

#include <QWidget>
#include <cstddef>
#include <optional>
#include <vector>

#include "overview/overview_buckets.h"

// A narrow strip that shows a whole list from top to bottom: the rows in view as a band, the
// selected row, the rows' colours, the marked rows and the matches as ticks, each in a column
// of its own. A click or a drag asks for the
// list to move to the row under the mouse.
class OverviewStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 12;

    explicit OverviewStrip(QWidget* parent = nullptr);

    // What the strip shows. Rows, matches and colours cost a walk over them; the band and the
    // selection only a repaint.
    void setRows(std::size_t rowCount, std::vector<std::size_t> matchRows);
    void setRowColour(veltrace::OverviewBuckets::RowColour colourOf);
    // The marked rows, ascending.
    void setMarkedRows(std::vector<std::size_t> markedRows);
    void setVisibleRows(std::size_t first, std::size_t last);
    void setSelectedRow(std::optional<std::size_t> row);

    const veltrace::OverviewBuckets& buckets() const { return buckets_; }
    const std::vector<std::size_t>& markedRows() const { return markedRows_; }
    std::optional<std::size_t> selectedRow() const { return selectedRow_; }

    QSize sizeHint() const override { return {kWidth, 0}; }

signals:
    void rowChosen(std::size_t row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void choose(int y);

    veltrace::OverviewBuckets buckets_;
    std::size_t rowCount_ = 0;
    std::vector<std::size_t> matchRows_;
    std::vector<std::size_t> markedRows_;
    veltrace::OverviewBuckets::RowColour colourOf_;
    std::size_t firstVisible_ = 0;
    std::size_t lastVisible_ = 0;
    std::optional<std::size_t> selectedRow_;
};
