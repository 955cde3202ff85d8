// The message flow as an SVG document or as text.
#include <charconv>

#include "cli/commands.h"
#include "common/error.h"
#include "flow/flow_document.h"
#include "flow/svg_flow_painter.h"

namespace veltrace::cli {

namespace {

std::size_t parseCount(const std::string& text, const char* what) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw Error(std::string(what) + " " + text + " is not a number");
    }
    return value;
}

}  // namespace

void printFlow(const std::string& logPath, const std::string& first, const std::string& count,
               const FlowCommandOptions& options, std::FILE* out) {
    const LogIndex log = LogIndex::load(logPath);
    const std::size_t firstRow = parseCount(first, "First row");
    const std::size_t rowCount = parseCount(count, "Count");
    if (firstRow >= log.messageCount()) {
        throw Error("Row " + first + " is out of range: the log has " +
                    std::to_string(log.messageCount()) + " rows");
    }
    const std::size_t end = firstRow + std::min(rowCount, log.messageCount() - firstRow);
    std::vector<std::size_t> messages;
    messages.reserve(end - firstRow);
    for (std::size_t i = firstRow; i < end; ++i) {
        messages.push_back(i);
    }
    MessageSubsetSource rows(std::move(messages));
    if (options.hideLayer2) {
        rows.setMessages(layer3Messages(log, rows));
    }
    const FlowStretch stretch{log, rows, 0, rows.rowCount()};
    LaneSet lanes(options.teiLanes);
    learnFlowLanes(stretch, lanes);
    if (options.text) {
        writeFlowText(stretch, lanes, out);
        return;
    }
    SvgFlowPainter painter(out);
    drawFlowDocument(stretch, lanes, flowGeometry(log, 7.2), std::nullopt, painter);
}

}  // namespace veltrace::cli
