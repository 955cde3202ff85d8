#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "flow/flow_painter.h"

namespace veltrace {

// Writes the chart as an SVG document (UTF-8), in pieces of about 64 KiB as it is drawn: a lane
// as <g class="lane" data-name="...">, a message as
// <g class="message" data-message="N" data-index="I">, N its number as people count (from 1),
// I = N - 1 for programs.
class SvgFlowPainter : public FlowPainter {
public:
    using Write = std::function<void(std::string_view)>;

    explicit SvgFlowPainter(Write write, double fontSize = 12)
        : write_(std::move(write)), fontSize_(fontSize) {}
    explicit SvgFlowPainter(std::FILE* out, double fontSize = 12)
        : SvgFlowPainter(
              [out](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), out); },
              fontSize) {}

    void beginDocument(double width, double height) override;
    void endDocument() override;
    void beginLane(std::string_view name) override;
    void beginMessage(std::size_t messageIndex) override;
    void endGroup() override;

    void line(FlowPoint from, FlowPoint to, FlowInk ink) override;
    void triangle(FlowPoint a, FlowPoint b, FlowPoint c, FlowInk ink) override;
    void rect(double x, double y, double width, double height, FlowInk fill,
              FlowInk stroke) override;
    void text(double x, double y, std::string_view latin1, FlowAnchor anchor, FlowInk ink,
              bool bold) override;

private:
    void flush();

    Write write_;
    double fontSize_;
    std::string buffer_;
};

// Bytes taken as Latin-1, as XML character data or attribute text in UTF-8: the markup
// characters escaped, and the control characters XML does not allow written as "?".
void appendXmlText(std::string& xml, std::string_view latin1);

}  // namespace veltrace
