#pragma once

#include <QString>
#include <optional>

#include "flow/flow_document.h"

// The chart's exports to files. Each writes to a temporary file beside path and puts it in
// place only when it is whole, so that a failure or a stop leaves nothing under path (and an
// older file there as it was). Each fails with the file-creation error naming path, or with
// FlowWorkStopped when progress says stop.
namespace veltrace {

// An SVG document, written as it is drawn: the document the command line writes.
void saveFlowSvg(const QString& path, const FlowStretch& stretch, const LaneSet& lanes,
                 const FlowProgress& progress = {});
// A PNG picture; it is drawn whole in memory, so a caller keeps the stretch to a page.
void saveFlowPng(const QString& path, const FlowStretch& stretch, const LaneSet& lanes,
                 const FlowProgress& progress = {});
// The text form, one line per message, written as it is made.
void saveFlowText(const QString& path, const FlowStretch& stretch, const LaneSet& lanes,
                  const FlowProgress& progress = {});

}  // namespace veltrace
