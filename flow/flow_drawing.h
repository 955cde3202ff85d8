#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "flow/flow_geometry.h"
#include "flow/flow_message.h"
#include "flow/flow_painter.h"
#include "flow/lane_set.h"

namespace veltrace {

// The chart's one drawing, shared by the window and every export: the window draws the rows it
// shows, a document all the rows of its set.

// The heading: a fill across width and each lane's name above its lane.
void drawFlowHeading(const LaneSet& lanes, const FlowGeometry& geometry, double width, double top,
                     FlowPainter& painter);

// The lane lines down to bottom, each in a lane group; with names, the group holds the name
// in a heading that starts at top and the line starts below the heading.
void drawFlowLanes(const LaneSet& lanes, const FlowGeometry& geometry, double top, double bottom,
                   FlowPainter& painter, bool names);

// One message at chart row row, in a message group: its time, its arrow, box or note with its
// label, and its number as the status bar counts (messageIndex + 1). An arrow's label stands in
// the gap between the two parties' lanes, which every arrow crosses, so that no lane line runs
// through it. A selected message stands on a band.
void drawFlowMessage(const LaneSet& lanes, const FlowGeometry& geometry, double width,
                     std::size_t row, std::size_t messageIndex, const FlowMessage& message,
                     bool selected, FlowPainter& painter);

// text cut to at most maxChars characters, ending in "..." when it was cut.
std::string fittedText(std::string_view text, std::size_t maxChars);

}  // namespace veltrace
