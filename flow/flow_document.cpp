/*
 * Turns a stretch of chart rows into lanes, drawings and text lines by reading each row's message
 * from the log and parsing it. forEachFlowMessage is the one loop the others go through: it maps a
 * chart row to a message number through the row source, reads that summary row, parses it and
 * hands it on, asking progress as it goes. Lanes are learnt before a stretch is drawn or written,
 * since placement and the text form look lane names up in the LaneSet. drawFlowDocument fits the
 * geometry to the lanes itself. A progress that returns false ends any of this work with
 * FlowWorkStopped.
 */
#include "flow/flow_document.h"

#include "common/latin1_utf8.h"
#include "flow/flow_drawing.h"

namespace veltrace {

namespace {

constexpr std::size_t kTimeWidth = 13;
constexpr std::string_view kRouteArrow = " \u2192 ";
// Progress is asked every this many rows and once at the end: a stretch of 10000 rows asks at done
// 0, 4096, 8192 and then 10000.
constexpr std::size_t kRowsPerProgress = 4096;

}  // namespace

void forEachFlowMessage(
    const FlowStretch& stretch,
    const std::function<void(std::size_t, std::size_t, const FlowMessage&)>& visit,
    const FlowProgress& progress) {
    // Declared once outside the loop and refilled by each row, so the loop does not build new ones
    // per message.
    FlowMessage message;
    SummaryRow row;
    const std::size_t total = stretch.last - stretch.first;
    for (std::size_t chartRow = stretch.first; chartRow < stretch.last; ++chartRow) {
        const std::size_t done = chartRow - stretch.first;
        // done is 0 on the first row, so progress is asked before any row is read; an empty
        // stretch skips the loop and gets only the final call.
        if (progress && done % kRowsPerProgress == 0 && !progress(done, total)) {
            throw FlowWorkStopped{};
        }
        const std::size_t number = stretch.source.messageAt(chartRow);
        stretch.log.row(MessageNumber(number), row);
        parseFlowMessage(row, message);
        visit(chartRow, number, message);
    }
    // Reports total of total even when total is no multiple of kRowsPerProgress, and a caller can
    // still stop here.
    if (progress && !progress(total, total)) {
        throw FlowWorkStopped{};
    }
}

void learnFlowLanes(const FlowStretch& stretch, LaneSet& lanes, const FlowProgress& progress) {
    forEachFlowMessage(
        stretch,
        [&lanes](std::size_t, std::size_t, const FlowMessage& message) { lanes.learn(message); },
        progress);
}

void learnOpeningLanes(const LogIndex& log, const FlowRowSource& rows, LaneSet& lanes) {
    // The min keeps a short chart inside its rows: a chart of 500 rows learns from rows [0, 500).
    learnFlowLanes({log, rows, 0, std::min(rows.rowCount(), kRowsLearntAtOnce)}, lanes);
}

FlowGeometry flowGeometry(const LogIndex& log, double charWidth) {
    // The right margin writes message numbers as the status bar counts them, from 1.
    return FlowGeometry::make(charWidth, log.messageCount());
}

FlowGeometry fittedToLanes(FlowGeometry geometry, const LaneSet& lanes) {
    // Only with two parties do the outer lanes move in toward the margins; otherwise edgeRoom is
    // half a lane gap, as FlowGeometry::make sets it.
    if (lanes.partyCount() != 2) {
        geometry.edgeRoom = geometry.laneGap / 2;
        return geometry;
    }
    std::size_t longestName = 0;
    for (const FlowLane& lane : lanes.lanes()) {
        longestName = std::max(longestName, lane.name.size());
    }
    // Room for half the longest name plus two characters, never more than half a gap: at 7.2
    // pixels a character the gap is 331.2, and a 10- or 11-character name gives (5 + 2) * 7.2 =
    // 50.4, while a 50-character name gives 194.4, cut to 165.6.
    geometry.edgeRoom = std::min(geometry.laneGap / 2,
                                 static_cast<double>(longestName / 2 + 2) * geometry.charWidth);
    return geometry;
}

void drawFlowDocument(const FlowStretch& stretch, const LaneSet& lanes,
                      const FlowGeometry& unfitted, std::optional<std::size_t> selectedRow,
                      FlowPainter& painter, const FlowProgress& progress) {
    const FlowGeometry geometry = fittedToLanes(unfitted, lanes);
    const std::size_t rows = stretch.last - stretch.first;
    const double width = geometry.width(lanes.lanes().size());
    // Half a row below the last row serves as a bottom margin; a stretch of no rows is
    // headerHeight + 11 pixels high at the default row height.
    const double height = geometry.rowTop(rows) + geometry.rowHeight / 2;
    painter.beginDocument(width, height);
    painter.rect(0, 0, width, height, FlowInk::Background, FlowInk::Background);
    // The heading fill goes down before the lanes, so the lane names and lines are drawn over it.
    painter.rect(0, 0, width, geometry.headerHeight, FlowInk::HeadingFill, FlowInk::Background);
    drawFlowLanes(lanes, geometry, 0, height, painter, true);
    forEachFlowMessage(
        stretch,
        [&](std::size_t chartRow, std::size_t number, const FlowMessage& message) {
            // Rows are placed relative to stretch.first so the stretch starts at the top, while
            // selectedRow is compared with the absolute chart row.
            drawFlowMessage(lanes, geometry, width, chartRow - stretch.first, number, message,
                            selectedRow == chartRow, painter);
        },
        progress);
    painter.endDocument();
}

std::string flowTextLine(const FlowMessage& message, const LaneSet& lanes) {
    std::string line;
    appendLatin1AsUtf8(line, message.time);
    // Pads the time to kTimeWidth bytes, counted after the UTF-8 conversion, so the routes start
    // in one column.
    line.resize(std::max(line.size(), kTimeWidth), ' ');
    line += "  ";
    const FlowPlacement placement = lanes.place(message);
    std::string route;
    // A negative sender has no lane, and the route then has no sender name before its arrow.
    if (placement.sender >= 0) {
        appendLatin1AsUtf8(route, lanes.lanes()[static_cast<std::size_t>(placement.sender)].name);
    }
    for (std::size_t i = 0; i < placement.receivers.size(); ++i) {
        // The first receiver follows the arrow and later ones follow commas, as in "A → B, C".
        route += i == 0 ? kRouteArrow : std::string_view(", ");
        appendLatin1AsUtf8(route,
                           lanes.lanes()[static_cast<std::size_t>(placement.receivers[i])].name);
    }
    // The labels stand in one column while the routes are as long as "sender → receiver".
    std::size_t longestName = 0;
    for (const FlowLane& lane : lanes.lanes()) {
        longestName = std::max(longestName, lane.name.size());
    }
    std::size_t routeChars = 0;
    for (const char c : route) {
        // Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx), so
        // the three-byte arrow counts as one.
        routeChars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    line += route;
    // Pads the route to the width of two longest names with the arrow: with a longest name of 5
    // that is 13 characters, so "A → BB" (6 characters) gets 7 spaces.
    line.append(2 * longestName + 3 > routeChars ? 2 * longestName + 3 - routeChars : 0, ' ');
    line += "  ";
    appendLatin1AsUtf8(line, message.label);
    // Trims the padding that a message with an empty label would otherwise end in.
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

void writeFlowText(const FlowStretch& stretch, const LaneSet& lanes,
                   const std::function<void(std::string_view)>& write,
                   const FlowProgress& progress) {
    forEachFlowMessage(
        stretch,
        [&](std::size_t, std::size_t, const FlowMessage& message) {
            // flowTextLine returns a line without its newline, which is added here.
            write(flowTextLine(message, lanes) + '\n');
        },
        progress);
}

void writeFlowText(const FlowStretch& stretch, const LaneSet& lanes, std::FILE* out) {
    writeFlowText(stretch, lanes,
                  [out](std::string_view line) { std::fwrite(line.data(), 1, line.size(), out); });
}

}  // namespace veltrace
