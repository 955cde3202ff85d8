/*
 * Scrolls and paints a message-flow chart, one row per message, reading only the rows in view.
 * setChart keeps pointers to the log, row source and lane set, learns the opening lanes and sizes
 * the geometry; the vertical scroll bar value is the first visible row, so scrolling moves by
 * whole rows. Each paint reads the visible messages through forEachFlowMessage, lets the lane set
 * learn lanes from them, and refits geometry and scroll bars when it grew. Mouse and keys move the
 * current row through choose, which scrolls it into view and emits rowChosen.
 */
#include "flow/flow_chart_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "flow/flow_document.h"
#include "flow/flow_drawing.h"
#include "flow/qt_flow_painter.h"
#include "gui/mark_colour.h"
#include "log/index/log_index.h"

FlowChartView::FlowChartView(QWidget* parent)
    : QAbstractScrollArea(parent), font_(veltrace::flowFont()) {
    setObjectName("FlowChart");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // A geometry exists before any chart is set, so pageRows and updateScrollBars work from the
    // first resize on.
    geometry_ = veltrace::FlowGeometry::make(veltrace::flowCharWidth(font_), 0);
}

void FlowChartView::setChart(const veltrace::LogIndex* log, const veltrace::FlowRowSource* rows,
                             veltrace::LaneSet* lanes) {
    log_ = log;
    rows_ = rows;
    lanes_ = lanes;
    // The old current row may not exist among the new rows, so it is dropped.
    currentRow_.reset();
    if (log_ != nullptr) {
        geometry_ = veltrace::flowGeometry(*log_, veltrace::flowCharWidth(font_));
        if (rows_ != nullptr && lanes_ != nullptr) {
            veltrace::learnOpeningLanes(*log_, *rows_, *lanes_);
            geometry_ = veltrace::fittedToLanes(geometry_, *lanes_);
        }
    }
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void FlowChartView::lanesChanged() {
    if (lanes_ != nullptr) {
        geometry_ = veltrace::fittedToLanes(geometry_, *lanes_);
    }
    updateScrollBars();
    viewport()->update();
}

std::size_t FlowChartView::rowCount() const {
    // All three pointers must be set; otherwise the chart counts as empty, which paintEvent and
    // keyPressEvent rely on.
    return log_ == nullptr || rows_ == nullptr || lanes_ == nullptr ? 0 : rows_->rowCount();
}

std::size_t FlowChartView::firstVisibleRow() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

std::size_t FlowChartView::pageRows() const {
    // The height under the header in whole rows: a 640 high viewport with header 20 and rows 15
    // gives 620 / 15 = 41; at least 1, so paging always moves.
    const double room = viewport()->height() - geometry_.headerHeight;
    return std::max<std::size_t>(
        1, static_cast<std::size_t>(std::max(0.0, room) / geometry_.rowHeight));
}

QRect FlowChartView::rowRect(std::size_t row) const {
    // Rows are placed relative to the first visible row, so rows above the view get a negative
    // top.
    const double top =
        geometry_.headerHeight +
        (static_cast<double>(row) - static_cast<double>(firstVisibleRow())) * geometry_.rowHeight;
    return QRect(0, static_cast<int>(top), viewport()->width(),
                 static_cast<int>(geometry_.rowHeight));
}

void FlowChartView::updateScrollBars() {
    const std::size_t count = rowCount();
    const std::size_t page = pageRows();
    QScrollBar* vertical = verticalScrollBar();
    // The range ends where the last page fills the view: 1000 rows with a 41-row page give 0 to
    // 959; fewer rows than a page give 0 to 0.
    vertical->setRange(0, static_cast<int>(count > page ? count - page : 0));
    vertical->setPageStep(static_cast<int>(page));
    vertical->setSingleStep(1);
    const int width =
        lanes_ == nullptr ? 0 : static_cast<int>(geometry_.width(lanes_->lanes().size()) + 0.5);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, width - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(static_cast<int>(geometry_.charWidth * 4));
}

void FlowChartView::setCurrentRow(std::optional<std::size_t> row) {
    currentRow_ = row;
    if (row) {
        const std::size_t first = firstVisibleRow();
        const std::size_t page = pageRows();
        // Scrolls only when needed: a row above the view becomes the top row, one below it becomes
        // the bottom row (first = row - page + 1).
        if (*row < first) {
            verticalScrollBar()->setValue(static_cast<int>(*row));
        } else if (*row >= first + page) {
            verticalScrollBar()->setValue(static_cast<int>(*row - page + 1));
        }
    }
    viewport()->update();
}

void FlowChartView::setMessageColour(MessageColour colourOf) {
    colourOf_ = std::move(colourOf);
    viewport()->update();
}

void FlowChartView::choose(std::size_t row) {
    setCurrentRow(row);
    emit rowChosen(row);
}

void FlowChartView::setMarked(std::function<bool(std::size_t message)> marked) {
    marked_ = std::move(marked);
    viewport()->update();
}

void FlowChartView::paintEvent(QPaintEvent*) {
    QPainter qpainter(viewport());
    qpainter.fillRect(viewport()->rect(), Qt::white);
    if (rowCount() == 0) {
        return;
    }
    const std::size_t first = firstVisibleRow();
    // The extra row covers the one cut by the bottom edge, clamped to the row count.
    const std::size_t last = std::min(rowCount(), first + pageRows() + 1);
    std::vector<std::pair<std::size_t, veltrace::FlowMessage>> shown;
    shown.reserve(last - first);
    bool lanesAdded = false;
    try {
        veltrace::forEachFlowMessage(
            {*log_, *rows_, first, last},
            [&](std::size_t, std::size_t number, const veltrace::FlowMessage& message) {
                // learn is called before the ||, so every message is learnt even after one has
                // added a lane.
                lanesAdded = lanes_->learn(message) || lanesAdded;
                shown.emplace_back(number, message);
                if (colourOf_) {
                    shown.back().second.colour = colourOf_(number);
                }
            });
    } catch (const veltrace::FileChanged&) {
        // A log changed under the chart abandons the paint, leaving the viewport white, and the
        // owner is told.
        emit logUnreadable();
        return;
    }
    // New lanes widen the chart, so geometry and the horizontal range are refitted before drawing.
    if (lanesAdded) {
        geometry_ = veltrace::fittedToLanes(geometry_, *lanes_);
        updateScrollBars();
    }
    veltrace::QtFlowPainter painter(qpainter, font_, false);
    const double width = geometry_.width(lanes_->lanes().size());
    // Shifting the painter by the horizontal value scrolls lanes, messages and heading sideways
    // together.
    qpainter.translate(-horizontalScrollBar()->value(), 0);
    veltrace::drawFlowLanes(*lanes_, geometry_, geometry_.headerHeight, viewport()->height(),
                            painter, false);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // currentRow_ == first + i is false when there is no current row, so nothing is
        // highlighted then.
        veltrace::drawFlowMessage(*lanes_, geometry_, width, i, shown[i].first, shown[i].second,
                                  currentRow_ == first + i, painter);
    }
    if (marked_) {
        // The marks stay at the window's left edge while the chart scrolls sideways.
        constexpr int kMarkWidth = 5;
        qpainter.save();
        qpainter.resetTransform();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (marked_(shown[i].first)) {
                const QRect row = rowRect(first + i);
                qpainter.fillRect(QRect(0, row.top() + 1, kMarkWidth, row.height() - 2),
                                  veltrace::kMarkColour);
            }
        }
        qpainter.restore();
    }
    // The heading is drawn at least as wide as the view's right edge, so it spans the window even
    // when the lanes are narrower.
    veltrace::drawFlowHeading(
        *lanes_, geometry_,
        std::max<double>(width, viewport()->width() + horizontalScrollBar()->value()), 0, painter);
}

void FlowChartView::mousePressEvent(QMouseEvent* event) {
    const double y = event->position().y() - geometry_.headerHeight;
    if (event->button() != Qt::LeftButton || y < 0) {
        return;
    }
    // Dividing truncates to the row under the click; a click below the last row is ignored.
    const std::size_t row = firstVisibleRow() + static_cast<std::size_t>(y / geometry_.rowHeight);
    if (row < rowCount()) {
        choose(row);
    }
}

void FlowChartView::keyPressEvent(QKeyEvent* event) {
    const std::size_t count = rowCount();
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Without a current row, keys start from the top visible row, and Up or Down selects that row
    // rather than moving.
    const std::size_t current = currentRow_.value_or(firstVisibleRow());
    const std::size_t page = pageRows();
    switch (event->key()) {
        case Qt::Key_Up:
            choose(currentRow_ && current > 0 ? current - 1 : current);
            break;
        case Qt::Key_Down:
            choose(currentRow_ ? std::min(current + 1, count - 1) : current);
            break;
        case Qt::Key_PageUp:
            // Clamped to 0 before subtracting, since the row is unsigned.
            choose(current > page ? current - page : 0);
            break;
        case Qt::Key_PageDown:
            choose(std::min(current + page, count - 1));
            break;
        case Qt::Key_Home:
            choose(0);
            break;
        case Qt::Key_End:
            choose(count - 1);
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
}

void FlowChartView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The page size and horizontal range depend on the viewport's size.
    updateScrollBars();
}

// Rows are painted from the scroll bar values, so the viewport is repainted whole instead of
// shifted by the given offsets.
void FlowChartView::scrollContentsBy(int, int) {
    viewport()->update();
}
