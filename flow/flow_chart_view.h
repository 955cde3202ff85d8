#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <cstdint>
#include <functional>
#include <optional>

#include "flow/flow_geometry.h"

namespace veltrace {
class FlowRowSource;
class LaneSet;
class LogIndex;
}  // namespace veltrace

// The chart on the screen: a view over the chart's rows that reads and draws only the rows it
// shows, so that it opens and scrolls at once on a log of any size. The heading with the lane
// names stays at the top; one row is the current one, drawn on a band.
class FlowChartView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit FlowChartView(QWidget* parent = nullptr);

    // The rows to show and the lanes to draw them in; all must outlive their use here. The
    // lanes learn the parties of the first rows at once and of every row when it is shown.
    void setChart(const veltrace::LogIndex* log, const veltrace::FlowRowSource* rows,
                  veltrace::LaneSet* lanes);

    // The colour (0xRRGGBB) a message's arrow takes, if any; asked for the messages drawn.
    using MessageColour = std::function<std::optional<std::uint32_t>(std::size_t message)>;
    void setMessageColour(MessageColour colourOf);

    // Draws anew after the lanes were given more lanes from outside.
    void lanesChanged();

    // Which messages carry the user's mark, drawn at the left edge of their rows.
    void setMarked(std::function<bool(std::size_t message)> marked);
    // Draws anew after the marks changed.
    void marksChanged() { viewport()->update(); }

    std::optional<std::size_t> currentRow() const { return currentRow_; }
    // Makes row the current row and scrolls it into view; none takes the band away.
    void setCurrentRow(std::optional<std::size_t> row);

    std::size_t firstVisibleRow() const;
    // How many rows fit wholly below the heading.
    std::size_t pageRows() const;
    // Where chart row row stands in the viewport.
    QRect rowRect(std::size_t row) const;
    const veltrace::FlowGeometry& geometry() const { return geometry_; }
    const QFont& chartFont() const { return font_; }

signals:
    // The user made row the current row, with the mouse or the keyboard.
    void rowChosen(std::size_t row);
    // The log's file no longer holds the rows as they were indexed: the chart stays blank.
    void logUnreadable();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    std::size_t rowCount() const;
    void updateScrollBars();
    void choose(std::size_t row);

    const veltrace::LogIndex* log_ = nullptr;
    const veltrace::FlowRowSource* rows_ = nullptr;
    veltrace::LaneSet* lanes_ = nullptr;
    veltrace::FlowGeometry geometry_;
    QFont font_;
    std::optional<std::size_t> currentRow_;
    MessageColour colourOf_;
    std::function<bool(std::size_t)> marked_;
};
