#pragma once

#include <cstdio>
#include <string>

#include "flow/flow_painter.h"

namespace veltrace {

// Writes the chart as an SVG document (UTF-8) to a file: a lane as
// <g class="lane" data-name="...">, a message as <g class="message" data-row="N">.
class SvgFlowPainter : public FlowPainter {
public:
    explicit SvgFlowPainter(std::FILE* out, double fontSize = 12)
        : out_(out), fontSize_(fontSize) {}

    void beginDocument(double width, double height) override;
    void endDocument() override;
    void beginLane(std::string_view name) override;
    void beginMessage(std::size_t message) override;
    void endGroup() override;

    void line(FlowPoint from, FlowPoint to, FlowInk ink) override;
    void triangle(FlowPoint a, FlowPoint b, FlowPoint c, FlowInk ink) override;
    void rect(double x, double y, double width, double height, FlowInk fill,
              FlowInk stroke) override;
    void text(double x, double y, std::string_view latin1, FlowAnchor anchor, FlowInk ink,
              bool bold) override;

private:
    void flush();

    std::FILE* out_;
    double fontSize_;
    std::string buffer_;
};

// Bytes taken as Latin-1, as XML character data or attribute text in UTF-8: the markup
// characters escaped, and the control characters XML does not allow written as "?".
void appendXmlText(std::string& xml, std::string_view latin1);

}  // namespace veltrace
