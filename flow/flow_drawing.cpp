#include "flow/flow_drawing.h"

#include <cmath>

namespace veltrace {

namespace {

constexpr double kArrowHeadLength = 8;
constexpr double kArrowHeadHalfWidth = 4;

void drawLaneName(const FlowLane& lane, const FlowGeometry& geometry, int index, double top,
                  FlowPainter& painter) {
    painter.text(geometry.laneX(index), top + geometry.headerHeight - 10,
                 fittedText(lane.name, geometry.charsFitting(geometry.laneGap)), FlowAnchor::Middle,
                 FlowInk::LaneName, true);
}

void drawLabelledBox(const FlowGeometry& geometry, double left, double right, double top,
                     std::string_view label, FlowInk ink, FlowPainter& painter) {
    const double width = right - left;
    painter.rect(left, top + 3, width, geometry.rowHeight - 6, FlowInk::BoxFill, ink);
    painter.text(left + width / 2, top + 15, fittedText(label, geometry.charsFitting(width)),
                 FlowAnchor::Middle, ink);
}

}  // namespace

std::string fittedText(std::string_view text, std::size_t maxChars) {
    if (text.size() <= maxChars) {
        return std::string(text);
    }
    if (maxChars <= 3) {
        return std::string(text.substr(0, maxChars));
    }
    return std::string(text.substr(0, maxChars - 3)) + "...";
}

void drawFlowHeading(const LaneSet& lanes, const FlowGeometry& geometry, double width, double top,
                     FlowPainter& painter) {
    painter.rect(0, top, width, geometry.headerHeight, FlowInk::HeadingFill, FlowInk::Background);
    for (std::size_t i = 0; i < lanes.lanes().size(); ++i) {
        drawLaneName(lanes.lanes()[i], geometry, static_cast<int>(i), top, painter);
    }
}

void drawFlowLanes(const LaneSet& lanes, const FlowGeometry& geometry, double top, double bottom,
                   FlowPainter& painter, bool names) {
    for (std::size_t i = 0; i < lanes.lanes().size(); ++i) {
        const FlowLane& lane = lanes.lanes()[i];
        const double x = geometry.laneX(static_cast<int>(i));
        painter.beginLane(lane.name);
        if (names) {
            drawLaneName(lane, geometry, static_cast<int>(i), top, painter);
        }
        painter.line({x, names ? top + geometry.headerHeight : top}, {x, bottom}, FlowInk::Lane);
        painter.endGroup();
    }
}

void drawFlowMessage(const LaneSet& lanes, const FlowGeometry& geometry, double width,
                     std::size_t row, std::size_t number, const FlowMessage& message, bool selected,
                     FlowPainter& painter) {
    const double top = geometry.rowTop(row);
    const FlowInk ink = message.layer3 ? FlowInk::Layer3 : FlowInk::Layer2;
    painter.beginMessage(number);
    if (selected) {
        painter.rect(0, top, width, geometry.rowHeight, FlowInk::Selection, FlowInk::Background);
    }
    painter.text(geometry.charWidth, top + 15, message.time, FlowAnchor::Start, FlowInk::Margin);
    painter.text(width - geometry.charWidth, top + 15, std::to_string(number), FlowAnchor::End,
                 FlowInk::Margin);

    const FlowPlacement placement = lanes.place(message);
    const std::size_t laneCount = std::max<std::size_t>(lanes.lanes().size(), 1);
    if (placement.sender < 0) {
        drawLabelledBox(geometry, geometry.laneX(0) - geometry.laneGap / 2 + geometry.charWidth,
                        geometry.laneX(static_cast<int>(laneCount) - 1) + geometry.laneGap / 2 -
                            geometry.charWidth,
                        top, message.label, ink, painter);
    } else if (placement.receivers.empty()) {
        const double x = geometry.laneX(placement.sender);
        drawLabelledBox(geometry, x - geometry.laneGap / 2 + geometry.charWidth,
                        x + geometry.laneGap / 2 - geometry.charWidth, top, message.label, ink,
                        painter);
    } else {
        const double from = geometry.laneX(placement.sender);
        double far = from;
        for (const int receiver : placement.receivers) {
            const double x = geometry.laneX(receiver);
            if (std::abs(x - from) > std::abs(far - from)) {
                far = x;
            }
        }
        const double y = top + geometry.rowHeight - 4;
        painter.line({from, y}, {far, y}, ink);
        for (const int receiver : placement.receivers) {
            const double tip = geometry.laneX(receiver);
            const double back = tip > from ? tip - kArrowHeadLength : tip + kArrowHeadLength;
            painter.triangle({tip, y}, {back, y - kArrowHeadHalfWidth},
                             {back, y + kArrowHeadHalfWidth}, ink);
        }
        // The label stands on its own ground, so that the lanes it crosses do not cut it.
        const std::string label =
            fittedText(message.label, geometry.charsFitting(std::abs(far - from)));
        const double labelWidth = static_cast<double>(label.size()) * geometry.charWidth;
        const FlowInk ground = selected ? FlowInk::Selection : FlowInk::Background;
        painter.rect((from + far - labelWidth) / 2 - 2, top + 2, labelWidth + 4, 14, ground,
                     FlowInk::Background);
        painter.text((from + far) / 2, top + 13, label, FlowAnchor::Middle, ink);
    }
    painter.endGroup();
}

}  // namespace veltrace
