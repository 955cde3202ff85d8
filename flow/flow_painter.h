#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltrace {

// The inks of the chart; each painter takes their colours from flowInkColour.
enum class FlowInk {
    Background,
    Lane,         // the lane lines
    LaneName,     // the names in the heading
    HeadingFill,  // behind the heading
    Layer3,       // a message with a layer 3 part
    Layer2,       // a message of layer 2 only
    Margin,       // times and message numbers
    BoxFill,      // inside a box or a note
    Selection,    // the band behind the selected message
    Rule,         // an arrow or box outline in the colour a colour rule gives its message
};

struct FlowColour {
    std::uint8_t red, green, blue;
};
FlowColour flowInkColour(FlowInk ink);

enum class FlowAnchor { Start, Middle, End };

struct FlowPoint {
    double x, y;
};

// What the chart's drawing asks of a painter: a few shapes and texts in chart pixels, grouped
// by lane and by message. Texts are 8-bit (Latin-1) bytes, drawn in one fixed-pitch font.
class FlowPainter {
public:
    virtual ~FlowPainter() = default;

    // The colour FlowInk::Rule stands for while the message at hand is drawn.
    void setRuleColour(FlowColour colour) { ruleColour_ = colour; }

    virtual void beginDocument(double /*width*/, double /*height*/) {}
    virtual void endDocument() {}
    virtual void beginLane(std::string_view /*name*/) {}
    // messageIndex counts from 0; people read messageIndex + 1.
    virtual void beginMessage(std::size_t /*messageIndex*/) {}
    virtual void endGroup() {}

    virtual void line(FlowPoint from, FlowPoint to, FlowInk ink) = 0;
    // A filled triangle.
    virtual void triangle(FlowPoint a, FlowPoint b, FlowPoint c, FlowInk ink) = 0;
    // A rectangle filled with fill and, unless stroke is Background, outlined with stroke.
    virtual void rect(double x, double y, double width, double height, FlowInk fill,
                      FlowInk stroke) = 0;
    // A text whose baseline stands at y; x is its start, middle or end as anchor says.
    virtual void text(double x, double y, std::string_view latin1, FlowAnchor anchor, FlowInk ink,
                      bool bold = false) = 0;

protected:
    FlowColour inkColour(FlowInk ink) const {
        return ink == FlowInk::Rule ? ruleColour_ : flowInkColour(ink);
    }

private:
    FlowColour ruleColour_{0, 0, 0};
};

}  // namespace veltrace
