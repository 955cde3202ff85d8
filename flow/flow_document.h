#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "flow/flow_geometry.h"
#include "flow/flow_message.h"
#include "flow/flow_painter.h"
#include "flow/flow_row_source.h"
#include "flow/lane_set.h"
#include "log/index/log_index.h"

namespace veltrace {

// A stretch of a chart's rows, [first, last), drawn or written whole: what the CLI prints and
// what the window exports.
struct FlowStretch {
    const LogIndex& log;
    const FlowRowSource& source;
    std::size_t first;
    std::size_t last;
};

// Told how many rows of a stretch are done of how many; returns false to stop the work.
using FlowProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Thrown when a FlowProgress stopped the work.
struct FlowWorkStopped {};

// Calls visit(chartRow, messageIndex, message) for every row of the stretch, in order, and
// progress (when given) every few thousand rows.
void forEachFlowMessage(
    const FlowStretch& stretch,
    const std::function<void(std::size_t, std::size_t, const FlowMessage&)>& visit,
    const FlowProgress& progress = {});

// Adds the lanes the stretch's messages need.
void learnFlowLanes(const FlowStretch& stretch, LaneSet& lanes, const FlowProgress& progress = {});

// How many of a chart's first rows its lanes are learnt from as soon as it opens.
inline constexpr std::size_t kRowsLearntAtOnce = 2000;

// The lanes of a chart over rows, the one rule of the window and of every document: first the
// lanes of the chart's first kRowsLearntAtOnce rows, then those of the rows drawn.
void learnOpeningLanes(const LogIndex& log, const FlowRowSource& rows, LaneSet& lanes);

// The geometry of a chart of log, for texts of charWidth pixels per character.
FlowGeometry flowGeometry(const LogIndex& log, double charWidth);

// geometry for these lanes: of two parties, whose messages are all arrows between their lanes,
// the outer lanes stand close to the margins, with room for their names; otherwise each lane
// keeps room for a box on either side.
FlowGeometry fittedToLanes(FlowGeometry geometry, const LaneSet& lanes);

// Draws the stretch as one document, in geometry fitted to the lanes: background, heading,
// lanes and one row per message, the stretch's first row at the top. selectedRow, a chart row,
// stands on a band. Fails with FlowWorkStopped when progress says stop.
void drawFlowDocument(const FlowStretch& stretch, const LaneSet& lanes,
                      const FlowGeometry& geometry, std::optional<std::size_t> selectedRow,
                      FlowPainter& painter, const FlowProgress& progress = {});

// The text form, UTF-8: one line per message, its time, "sender → receiver" and its label.
std::string flowTextLine(const FlowMessage& message, const LaneSet& lanes);
void writeFlowText(const FlowStretch& stretch, const LaneSet& lanes,
                   const std::function<void(std::string_view)>& write,
                   const FlowProgress& progress = {});
void writeFlowText(const FlowStretch& stretch, const LaneSet& lanes, std::FILE* out);

}  // namespace veltrace
