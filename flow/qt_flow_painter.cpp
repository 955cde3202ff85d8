/*
 * Carries out the chart's drawing calls on a QPainter. Each call first sets the pen, brush or font
 * it needs from the ink's colour and then draws, so no call relies on state an earlier call left
 * behind. Text arrives as Latin-1 bytes and is converted before drawing. A middle or end anchor
 * shifts the text's left edge by its measured width. flowFont and flowCharWidth give the font and
 * the width of one character on a given device.
 */
#include "flow/qt_flow_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include "gui/latin1.h"

namespace veltrace {

namespace {

// The channels go straight into a QColor with the default, opaque alpha.
QColor qtColour(FlowColour c) {
    return QColor(c.red, c.green, c.blue);
}

}  // namespace

QFont flowFont() {
    // The font the SVG documents of the command line name, so that both show the same chart.
    QFont font("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

double flowCharWidth(const QFont& font, const QPaintDevice* device) {
    // With a device the metrics use that device's resolution, so a width measured for an image or
    // an SVG generator matches what it draws; without one they use the default screen.
    const QFontMetricsF metrics =
        device != nullptr ? QFontMetricsF(font, device) : QFontMetricsF(font);
    // The font is fixed-pitch, so every character advances as far as 'M' does.
    return metrics.horizontalAdvance(QLatin1Char('M'));
}

QtFlowPainter::QtFlowPainter(QPainter& painter, const QFont& font, bool smooth)
    : painter_(painter), font_(font), boldFont_(font) {
    // The bold copy is made once here, so text() only has to choose between the two fonts.
    boldFont_.setBold(true);
    painter_.setRenderHint(QPainter::Antialiasing, smooth);
}

void QtFlowPainter::line(FlowPoint from, FlowPoint to, FlowInk ink) {
    painter_.setPen(QPen(qtColour(inkColour(ink)), 1));
    painter_.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void QtFlowPainter::triangle(FlowPoint a, FlowPoint b, FlowPoint c, FlowInk ink) {
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(qtColour(inkColour(ink)));
    painter_.drawPolygon(QPolygonF({QPointF(a.x, a.y), QPointF(b.x, b.y), QPointF(c.x, c.y)}));
}

void QtFlowPainter::rect(double x, double y, double width, double height, FlowInk fill,
                         FlowInk stroke) {
    // A Background stroke means no outline, as in the SVG painter, which leaves out the stroke
    // attribute in that case.
    painter_.setPen(stroke == FlowInk::Background ? QPen(Qt::NoPen)
                                                  : QPen(qtColour(inkColour(stroke)), 1));
    painter_.setBrush(qtColour(inkColour(fill)));
    painter_.drawRect(QRectF(x, y, width, height));
}

void QtFlowPainter::text(double x, double y, std::string_view latin1, FlowAnchor anchor,
                         FlowInk ink, bool bold) {
    const QFont& font = bold ? boldFont_ : font_;
    const QString shown = fromLatin1(latin1);
    double left = x;
    if (anchor != FlowAnchor::Start) {
        // The width is measured on the painter's own device. Example: a width of 60 at x 100
        // starts the text at 70 when anchored in the middle, and at 40 when anchored at the end.
        const double width = QFontMetricsF(font, painter_.device()).horizontalAdvance(shown);
        left -= anchor == FlowAnchor::Middle ? width / 2 : width;
    }
    painter_.setFont(font);
    painter_.setPen(qtColour(inkColour(ink)));
    // The point's y is the text's baseline.
    painter_.drawText(QPointF(left, y), shown);
}

}  // namespace veltrace
