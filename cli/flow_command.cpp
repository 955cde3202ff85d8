// The message flow as an SVG document or as text.
#include <algorithm>

#include "cli/commands.h"
#include "common/error.h"
#include "flow/flow_document.h"
#include "flow/svg_flow_painter.h"

namespace veltrace::cli {

void printFlow(const std::string& logPath, const std::string& first, const std::string& count,
               const FlowCommandOptions& options, std::FILE* out) {
    const std::size_t firstNumber = parseMessageNumber(first);
    const std::size_t wanted = parseMessageNumber(count);
    const LogIndex log = LogIndex::load(logPath);
    const std::size_t firstIndex = messageOfShownNumber(firstNumber, log.messageCount()).value;
    const std::size_t endIndex = firstIndex + std::min(wanted, log.messageCount() - firstIndex);

    // The chart's rows are those the viewer's unfiltered list gives it: every message, or with
    // layer 2 hidden the messages of layer 3; the stretch is the rows among the asked messages.
    const AllMessagesSource all(&log);
    MessageSubsetSource layer3;
    const FlowRowSource* rows = &all;
    if (options.hideLayer2) {
        layer3.setMessages(layer3Messages(log, all));
        rows = &layer3;
    }
    const std::size_t firstRow = rows->rowCount() == 0 ? 0 : *rows->rowOfMessage(firstIndex);
    std::size_t stretchBegin = firstRow;
    while (stretchBegin < rows->rowCount() && rows->messageAt(stretchBegin) < firstIndex) {
        ++stretchBegin;
    }
    std::size_t stretchEnd = stretchBegin;
    while (stretchEnd < rows->rowCount() && rows->messageAt(stretchEnd) < endIndex) {
        ++stretchEnd;
    }
    const FlowStretch stretch{log, *rows, stretchBegin, stretchEnd};
    // The lanes as the window learns them when it shows these rows.
    LaneSet lanes(options.teiLanes);
    learnOpeningLanes(log, *rows, lanes);
    learnFlowLanes(stretch, lanes);
    if (options.text) {
        writeFlowText(stretch, lanes, out);
        return;
    }
    SvgFlowPainter painter(out);
    drawFlowDocument(stretch, lanes, flowGeometry(log, 7.2), std::nullopt, painter);
}

}  // namespace veltrace::cli
