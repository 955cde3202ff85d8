/*
 * Draws the chart's parts through a FlowPainter in geometry coordinates, so the same code serves
 * the window and the exports. Each lane is opened as a group with beginLane and each message with
 * beginMessage, and each is closed with endGroup. A message is placed by LaneSet::place: no sender
 * gives a box across all lanes, a sender with no receivers a box around its own lane, otherwise a
 * horizontal arrow with a head at each receiver. Texts are cut with fittedText to the characters
 * their span holds.
 */
#include "flow/flow_drawing.h"

#include <algorithm>
#include <utility>

namespace veltrace {

namespace {

// Arrow heads reach 8 pixels back along the line and 4 pixels to either side of it.
constexpr double kArrowHeadLength = 8;
constexpr double kArrowHeadHalfWidth = 4;

void drawLaneName(const FlowLane& lane, const FlowGeometry& geometry, int index, double top,
                  FlowPainter& painter) {
    // The name's baseline stands 10 pixels above the heading's bottom, cut to a lane gap: at 7.2
    // pixels a character, charsFitting(331.2) gives 44 characters.
    painter.text(geometry.laneX(index), top + geometry.headerHeight - 10,
                 fittedText(lane.name, geometry.charsFitting(geometry.laneGap)), FlowAnchor::Middle,
                 FlowInk::LaneName, true);
}

void drawLabelledBox(const FlowGeometry& geometry, double left, double right, double top,
                     std::string_view label, FlowInk ink, FlowInk outline, FlowPainter& painter) {
    const double width = right - left;
    // The box is inset 3 pixels at the top and bottom of its row: a 22-pixel row holds a 16-pixel
    // box.
    painter.rect(left, top + 3, width, geometry.rowHeight - 6, FlowInk::BoxFill, outline);
    painter.text(left + width / 2, top + 15, fittedText(label, geometry.charsFitting(width)),
                 FlowAnchor::Middle, ink);
}

// Where the label of an arrow that spans lanes low to high stands: in the gap between the two
// parties; an arrow within one party (there is none today) spans its whole length.
std::pair<double, double> labelGap(const LaneSet& lanes, const FlowGeometry& geometry, int low,
                                   int high) {
    // Takes the first pair of neighbouring lanes, from low upward, whose parties differ.
    for (int lane = low; lane < high; ++lane) {
        if (lanes.partyOf(static_cast<std::size_t>(lane)) !=
            lanes.partyOf(static_cast<std::size_t>(lane) + 1)) {
            return {geometry.laneX(lane), geometry.laneX(lane + 1)};
        }
    }
    return {geometry.laneX(low), geometry.laneX(high)};
}

}  // namespace

std::string fittedText(std::string_view text, std::size_t maxChars) {
    // Characters are counted as bytes here.
    if (text.size() <= maxChars) {
        return std::string(text);
    }
    // With three characters or fewer there is no room for the dots: "abcdef" cut to 2 gives "ab",
    // and to 0 gives "".
    if (maxChars <= 3) {
        return std::string(text.substr(0, maxChars));
    }
    // "abcdefgh" cut to 6 gives "abc...".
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
        // With names the line starts below the heading; without, it starts at top.
        painter.line({x, names ? top + geometry.headerHeight : top}, {x, bottom}, FlowInk::Lane);
        painter.endGroup();
    }
}

void drawFlowMessage(const LaneSet& lanes, const FlowGeometry& geometry, double width,
                     std::size_t row, std::size_t messageIndex, const FlowMessage& message,
                     bool selected, FlowPainter& painter) {
    const double top = geometry.rowTop(row);
    const FlowInk ink = message.layer3 ? FlowInk::Layer3 : FlowInk::Layer2;
    FlowInk arrowInk = ink;
    if (message.colour) {
        // Splits 0xRRGGBB into its three bytes, so 0x336699 gives 0x33, 0x66 and 0x99; the arrow
        // or box outline then takes the Rule ink while the texts keep the layer ink.
        painter.setRuleColour({static_cast<std::uint8_t>(*message.colour >> 16),
                               static_cast<std::uint8_t>(*message.colour >> 8),
                               static_cast<std::uint8_t>(*message.colour)});
        arrowInk = FlowInk::Rule;
    }
    painter.beginMessage(messageIndex);
    // The band is drawn first within the message group so the texts and arrow land on it.
    if (selected) {
        painter.rect(0, top, width, geometry.rowHeight, FlowInk::Selection, FlowInk::Background);
    }
    painter.text(geometry.charWidth, top + 15, message.time, FlowAnchor::Start, FlowInk::Margin);
    // messageIndex counts from 0; the margin shows it from 1.
    painter.text(width - geometry.charWidth, top + 15, std::to_string(messageIndex + 1),
                 FlowAnchor::End, FlowInk::Margin);

    const FlowPlacement placement = lanes.place(message);
    // At least one lane, so that lanesRight has a lane to measure from when the set has none.
    const std::size_t laneCount = std::max<std::size_t>(lanes.lanes().size(), 1);
    // Boxes keep one character clear of the time and number margins.
    const double lanesLeft = geometry.lanesLeft() + geometry.charWidth;
    const double lanesRight = geometry.lanesRight(laneCount) - geometry.charWidth;
    if (placement.sender < 0) {
        drawLabelledBox(geometry, lanesLeft, lanesRight, top, message.label, ink, arrowInk,
                        painter);
    } else if (placement.receivers.empty()) {
        const double x = geometry.laneX(placement.sender);
        // The box spans the sender's lane gap less a character at each side, clamped to the lanes'
        // room, so edge lanes do not push it into the margins.
        drawLabelledBox(geometry,
                        std::max(lanesLeft, x - geometry.laneGap / 2 + geometry.charWidth),
                        std::min(lanesRight, x + geometry.laneGap / 2 - geometry.charWidth), top,
                        message.label, ink, arrowInk, painter);
    } else {
        const double from = geometry.laneX(placement.sender);
        int low = placement.sender;
        int high = placement.sender;
        for (const int receiver : placement.receivers) {
            low = std::min(low, receiver);
            high = std::max(high, receiver);
        }
        // When the sender is the lowest lane the line runs to the highest; otherwise it runs to
        // the lowest.
        const double far = geometry.laneX(low == placement.sender ? high : low);
        // The arrow runs 4 pixels above the row's bottom, below the label.
        const double y = top + geometry.rowHeight - 4;
        painter.line({from, y}, {far, y}, arrowInk);
        for (const int receiver : placement.receivers) {
            const double tip = geometry.laneX(receiver);
            // The head's back lies on the side toward the sender, so the tip points away from it.
            const double back = tip > from ? tip - kArrowHeadLength : tip + kArrowHeadLength;
            painter.triangle({tip, y}, {back, y - kArrowHeadHalfWidth},
                             {back, y + kArrowHeadHalfWidth}, arrowInk);
        }
        // The label stands on its own ground, so that the lanes it crosses do not cut it.
        const auto [gapLeft, gapRight] = labelGap(lanes, geometry, low, high);
        const std::string label =
            fittedText(message.label, geometry.charsFitting(gapRight - gapLeft));
        const double labelWidth = static_cast<double>(label.size()) * geometry.charWidth;
        const double middle = (gapLeft + gapRight) / 2;
        const FlowInk ground = selected ? FlowInk::Selection : FlowInk::Background;
        // The label's ground is 2 pixels wider than the label on each side and takes the band's
        // ink when selected, so it does not cut a hole in the band.
        painter.rect(middle - labelWidth / 2 - 2, top + 2, labelWidth + 4, 14, ground,
                     FlowInk::Background);
        painter.text(middle, top + 13, label, FlowAnchor::Middle, ink);
    }
    painter.endGroup();
}

}  // namespace veltrace
