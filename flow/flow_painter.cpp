/*
 * Gives each chart ink a fixed colour as red, green and blue bytes. FlowPainter::inkColour answers
 * FlowInk::Rule itself with the colour given to setRuleColour, so only a direct call gets a value
 * here for Rule.
 */
#include "flow/flow_painter.h"

namespace veltrace {

FlowColour flowInkColour(FlowInk ink) {
    switch (ink) {
        case FlowInk::Background:
            return {0xff, 0xff, 0xff};
        case FlowInk::Lane:
            return {0xa0, 0xa0, 0xa0};
        case FlowInk::LaneName:
            return {0xff, 0xff, 0xff};
        case FlowInk::HeadingFill:
            return {0x80, 0x80, 0x80};
        case FlowInk::Layer3:
            return {0x10, 0x20, 0x60};
        case FlowInk::Layer2:
            return {0x78, 0x78, 0x78};
        case FlowInk::Margin:
            return {0x50, 0x50, 0x50};
        case FlowInk::BoxFill:
            return {0xf4, 0xf4, 0xec};
        case FlowInk::Selection:
            return {0xc8, 0xdc, 0xff};
        case FlowInk::Rule:
            break;  // the painter's rule colour
    }
    // Rule ends here as black.
    return {0, 0, 0};
}

}  // namespace veltrace
