/*
 * Keeps what the strip shows (row count, match rows, colour function, marks, visible range,
 * selection) and turns the costly part into an OverviewBuckets picture sized to the widget's
 * height, which paintEvent then only reads. Setting the rows or the colour function rebuilds the
 * buckets; marks, the visible band and the selection only schedule a repaint, as they are drawn
 * straight from the widget's own fields. A resize rebuilds only when the height differs from the
 * buckets', and a press or a left-button drag maps the pixel row back to a list row and emits
 * rowChosen.
 */
#include "overview/overview_strip.h"

#include <QMouseEvent>
#include <QPainter>

#include "gui/mark_colour.h"

namespace {

const QColor kMatchColour(0xff, 0x8c, 0x00);
const QColor kSelectedColour(0x00, 0x00, 0xc0);
constexpr int kMarkHeight = 2;
constexpr int kLeastBandHeight = 4;

}  // namespace

OverviewStrip::OverviewStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("Overview");
    setFixedWidth(kWidth);
    // paintEvent fills its whole rect with the button colour before drawing, so Qt need not erase
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

void OverviewStrip::setRows(std::size_t rowCount, std::vector<std::size_t> matchRows) {
    rowCount_ = rowCount;
    matchRows_ = std::move(matchRows);
    rebuild();
}

void OverviewStrip::setRowColour(veltrace::OverviewBuckets::RowColour colourOf) {
    colourOf_ = std::move(colourOf);
    rebuild();
}

// Marks are read from markedRows_ at paint time and are not part of the buckets, so no rebuild is
// needed.
void OverviewStrip::setMarkedRows(std::vector<std::size_t> markedRows) {
    markedRows_ = std::move(markedRows);
    update();
}

void OverviewStrip::setVisibleRows(std::size_t first, std::size_t last) {
    // Scrolling may report the same range again; comparing first skips a needless repaint.
    if (first != firstVisible_ || last != lastVisible_) {
        firstVisible_ = first;
        lastVisible_ = last;
        update();
    }
}

void OverviewStrip::setSelectedRow(std::optional<std::size_t> row) {
    if (row != selectedRow_) {
        selectedRow_ = row;
        update();
    }
}

void OverviewStrip::rebuild() {
    buckets_.rebuild(rowCount_, height(), matchRows_, colourOf_);
    update();
}

void OverviewStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the height changes which rows a pixel row stands for; the width is fixed in the
    // constructor.
    if (height() != buckets_.height()) {
        rebuild();
    }
}

void OverviewStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Button));
    // pixelOf divides by the row count and the loop indexes the buckets, so an empty list or a
    // strip of no height draws only the background.
    if (buckets_.rowCount() == 0 || buckets_.height() == 0) {
        return;
    }
    const int top = std::max(event->rect().top(), 0);
    const int bottom = std::min(event->rect().bottom(), buckets_.height() - 1);
    // The visible range may reach past the list's end; clamping to rowCount() - 1 keeps pixelOf
    // within its precondition.
    const int lastVisible = buckets_.pixelOf(std::min(lastVisible_, buckets_.rowCount() - 1));
    const int firstVisible = buckets_.pixelOf(std::min(firstVisible_, buckets_.rowCount() - 1));
    // In a long list the rows in view share a pixel row; the band stays wide enough to see.
    painter.fillRect(
        QRect(0, firstVisible, width(), std::max(lastVisible - firstVisible + 1, kLeastBandHeight)),
        palette().color(QPalette::Mid));
    // Three columns: the rows' colours, the marks, the matches. A tick is as long as the share
    // of the pixel row's rows it stands for: a rare error is a short mark, a common one no wall.
    const int markColumn = width() / 3;
    // With kWidth 12 the colour column is x 0 to 3, the marks 4 to 7 and the matches 8 to 11.
    const int matchColumn = 2 * width() / 3;
    using veltrace::OverviewBuckets;
    for (int y = top; y <= bottom; ++y) {
        const std::size_t rows = buckets_.rowsAt(y);
        int x = 0;
        // Shares come lowest rank first, so earlier rules sit leftmost; each length is cut to what
        // is left of the colour column. Example: 1 row of 10 in a column 4 wide gives (4 + 5) / 10
        // = 0, raised to 1 pixel.
        for (const OverviewBuckets::ColourShare& share : buckets_.coloursAt(y)) {
            const int length =
                std::min(OverviewBuckets::tickLength(share.rows, rows, markColumn), markColumn - x);
            painter.fillRect(QRect(x, y, length, 1), QColor::fromRgb(share.colour));
            x += length;
        }
        // tickLength gives 0 for a pixel row without matches, so the fill below draws nothing
        // there.
        const int matchLength =
            OverviewBuckets::tickLength(buckets_.matchesAt(y), rows, width() - matchColumn);
        painter.fillRect(QRect(matchColumn, y, matchLength, 1), kMatchColour);
    }
    for (const std::size_t row : markedRows_) {
        if (row < buckets_.rowCount()) {
            // Each mark is kMarkHeight pixel rows tall, so a single marked row stays visible.
            painter.fillRect(
                QRect(markColumn, buckets_.pixelOf(row), matchColumn - markColumn, kMarkHeight),
                veltrace::kMarkColour);
        }
    }
    if (selectedRow_ && *selectedRow_ < buckets_.rowCount()) {
        // A 3-pixel band centred on the selected row's pixel row, starting one above it.
        painter.fillRect(QRect(0, buckets_.pixelOf(*selectedRow_) - 1, width(), 3),
                         kSelectedColour);
    }
}

// rowAt clamps y, so dragging above or below the strip picks the first or last row; an empty list
// emits nothing.
void OverviewStrip::choose(int y) {
    if (const auto row = buckets_.rowAt(y)) {
        emit rowChosen(*row);
    }
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        choose(event->position().toPoint().y());
    }
}

void OverviewStrip::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons().testFlag(Qt::LeftButton)) {
        choose(event->position().toPoint().y());
    }
}
