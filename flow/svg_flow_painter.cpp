/*
 * Builds the SVG text in buffer_ and hands it to write_ in pieces: endGroup passes the buffer on
 * once it holds 64 KiB or more, and endDocument passes on whatever is left. beginDocument must
 * come first and endDocument last, and each group opened by beginLane or beginMessage is closed by
 * endGroup. Numbers are written in fixed notation with one decimal, trimmed; colours are written
 * as #rrggbb; text is escaped and re-encoded from Latin-1 to UTF-8.
 */
#include "flow/svg_flow_painter.h"

#include <charconv>

#include "common/latin1_utf8.h"

namespace veltrace {

namespace {

// Rounds to one decimal, then drops a trailing ".0": 12.0 gives "12" and 3.46 gives "3.5".
void appendNumber(std::string& xml, double value) {
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr;
    std::string_view number(digits, static_cast<std::size_t>(end - digits));
    if (number.ends_with(".0")) {
        number.remove_suffix(2);
    }
    // A small negative value such as -0.04 rounds to "-0.0", which is trimmed to "-0" and then
    // written as "0".
    if (number == "-0") {
        number = "0";
    }
    xml += number;
}

void appendColour(std::string& xml, FlowColour colour) {
    // Each channel becomes two lowercase hex digits, high nibble first: 30 gives "1e".
    static constexpr char kHex[] = "0123456789abcdef";
    xml += '#';
    for (const std::uint8_t part : {colour.red, colour.green, colour.blue}) {
        xml += kHex[part >> 4];
        xml += kHex[part & 0xF];
    }
}

void appendAttribute(std::string& xml, std::string_view name, double value) {
    xml += ' ';
    xml += name;
    xml += "=\"";
    appendNumber(xml, value);
    xml += '"';
}

void appendPoint(std::string& xml, FlowPoint point) {
    appendNumber(xml, point.x);
    xml += ',';
    appendNumber(xml, point.y);
}

}  // namespace

// Works one byte at a time, so each byte is either escaped or converted on its own. The apostrophe
// is left as it is, which is enough inside the double-quoted attributes this file writes.
void appendXmlText(std::string& xml, std::string_view latin1) {
    for (const char c : latin1) {
        switch (c) {
            case '&':
                xml += "&amp;";
                break;
            case '<':
                xml += "&lt;";
                break;
            case '>':
                xml += "&gt;";
                break;
            case '"':
                xml += "&quot;";
                break;
            default:
                // The cast makes bytes of 0x80 and above count as high rather than negative.
                // Newline and carriage return fall under 0x20 too and become "?"; only tab is
                // kept.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                    xml += '?';
                } else {
                    appendLatin1AsUtf8(xml, std::string_view(&c, 1));
                }
        }
    }
}

void SvgFlowPainter::flush() {
    // The check runs only from endGroup, so a piece can pass 65536 bytes by up to one group's
    // content.
    if (buffer_.size() >= 1 << 16) {
        write_(buffer_);
        buffer_.clear();
    }
}

void SvgFlowPainter::beginDocument(double width, double height) {
    buffer_ +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
    appendAttribute(buffer_, "width", width);
    appendAttribute(buffer_, "height", height);
    buffer_ += " viewBox=\"0 0 ";
    appendNumber(buffer_, width);
    buffer_ += ' ';
    appendNumber(buffer_, height);
    buffer_ += "\" font-family=\"DejaVu Sans Mono, monospace\"";
    // The font size defaults to 12, the same as the pixel size of flowFont, so the SVG and the
    // window show the chart at the same size.
    appendAttribute(buffer_, "font-size", fontSize_);
    buffer_ += ">\n";
}

void SvgFlowPainter::endDocument() {
    buffer_ += "</svg>\n";
    write_(buffer_);
    buffer_.clear();
}

void SvgFlowPainter::beginLane(std::string_view name) {
    buffer_ += "<g class=\"lane\" data-name=\"";
    appendXmlText(buffer_, name);
    buffer_ += "\">\n";
}

void SvgFlowPainter::beginMessage(std::size_t messageIndex) {
    buffer_ += "<g class=\"message\" data-message=\"";
    // Message index 4 is written as data-message="5" data-index="4".
    buffer_ += std::to_string(messageIndex + 1);
    buffer_ += "\" data-index=\"";
    buffer_ += std::to_string(messageIndex);
    buffer_ += "\">\n";
}

void SvgFlowPainter::endGroup() {
    buffer_ += "</g>\n";
    flush();
}

void SvgFlowPainter::line(FlowPoint from, FlowPoint to, FlowInk ink) {
    buffer_ += "<line";
    appendAttribute(buffer_, "x1", from.x);
    appendAttribute(buffer_, "y1", from.y);
    appendAttribute(buffer_, "x2", to.x);
    appendAttribute(buffer_, "y2", to.y);
    buffer_ += " stroke=\"";
    appendColour(buffer_, inkColour(ink));
    buffer_ += "\"/>\n";
}

void SvgFlowPainter::triangle(FlowPoint a, FlowPoint b, FlowPoint c, FlowInk ink) {
    buffer_ += "<polygon points=\"";
    appendPoint(buffer_, a);
    buffer_ += ' ';
    appendPoint(buffer_, b);
    buffer_ += ' ';
    appendPoint(buffer_, c);
    buffer_ += "\" fill=\"";
    appendColour(buffer_, inkColour(ink));
    buffer_ += "\"/>\n";
}

void SvgFlowPainter::rect(double x, double y, double width, double height, FlowInk fill,
                          FlowInk stroke) {
    buffer_ += "<rect";
    appendAttribute(buffer_, "x", x);
    appendAttribute(buffer_, "y", y);
    appendAttribute(buffer_, "width", width);
    appendAttribute(buffer_, "height", height);
    buffer_ += " fill=\"";
    appendColour(buffer_, inkColour(fill));
    buffer_ += '"';
    // With no stroke attribute the rectangle has no outline, which is SVG's default.
    if (stroke != FlowInk::Background) {
        buffer_ += " stroke=\"";
        appendColour(buffer_, inkColour(stroke));
        buffer_ += '"';
    }
    buffer_ += "/>\n";
}

void SvgFlowPainter::text(double x, double y, std::string_view latin1, FlowAnchor anchor,
                          FlowInk ink, bool bold) {
    buffer_ += "<text";
    appendAttribute(buffer_, "x", x);
    appendAttribute(buffer_, "y", y);
    if (anchor != FlowAnchor::Start) {
        // Start is SVG's default anchor, so it needs no attribute.
        buffer_ +=
            anchor == FlowAnchor::Middle ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
    }
    if (bold) {
        buffer_ += " font-weight=\"bold\"";
    }
    buffer_ += " fill=\"";
    appendColour(buffer_, inkColour(ink));
    // Preserving spaces keeps runs of blanks, so columns in the monospace text stay lined up.
    buffer_ += "\" xml:space=\"preserve\">";
    appendXmlText(buffer_, latin1);
    buffer_ += "</text>\n";
}

}  // namespace veltrace
