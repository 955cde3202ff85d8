#pragma once

#include <QFont>

#include "flow/flow_painter.h"

class QPainter;

namespace veltrace {

// The chart's font: the system's fixed-pitch font, 12 pixels high.
QFont flowFont();
// How wide one character of font is on the painter's device.
double flowCharWidth(const QFont& font, const QPaintDevice* device = nullptr);

// Draws the chart with a QPainter: on the window, into an SVG generator or into an image.
class QtFlowPainter : public FlowPainter {
public:
    // smooth: shapes antialiased, for a picture to keep; the window draws them plain and fast.
    QtFlowPainter(QPainter& painter, const QFont& font, bool smooth = true);

    void line(FlowPoint from, FlowPoint to, FlowInk ink) override;
    void triangle(FlowPoint a, FlowPoint b, FlowPoint c, FlowInk ink) override;
    void rect(double x, double y, double width, double height, FlowInk fill,
              FlowInk stroke) override;
    void text(double x, double y, std::string_view latin1, FlowAnchor anchor, FlowInk ink,
              bool bold) override;

private:
    QPainter& painter_;
    QFont font_;
    QFont boldFont_;
};

}  // namespace veltrace
