#pragma once

#include <QString>
#include <optional>

#include "flow/flow_document.h"

// The chart's exports to files. Each fails with the file-creation error naming path.
namespace veltrace {

// An SVG document through Qt's SVG generator.
void saveFlowSvg(const QString& path, const FlowStretch& stretch, const LaneSet& lanes,
                 std::optional<std::size_t> selectedRow);
// A PNG picture.
void saveFlowPng(const QString& path, const FlowStretch& stretch, const LaneSet& lanes,
                 std::optional<std::size_t> selectedRow);
// The text form, one line per message.
void saveFlowText(const QString& path, const FlowStretch& stretch, const LaneSet& lanes);

}  // namespace veltrace
