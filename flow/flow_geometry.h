#pragma once

#include <algorithm>
#include <cstddef>

namespace veltrace {

// Where the chart puts things, in pixels: a left margin with the times, the lanes side by side
// with some room before the first and after the last, a right margin with the message numbers;
// a heading with the lane names, then one row per message. Texts are measured in characters of
// one fixed-pitch font.
struct FlowGeometry {
    double charWidth = 7.2;
    double fontSize = 12;
    double rowHeight = 22;
    double headerHeight = 28;
    double timeWidth = 0;
    double laneGap = 0;
    double edgeRoom = 0;  // before the first lane and after the last
    double numberWidth = 0;

    // The geometry for texts of charWidth pixels per character and message numbers up to
    // largestMessage.
    static FlowGeometry make(double charWidth, std::size_t largestMessage) {
        FlowGeometry geometry;
        geometry.charWidth = charWidth;
        geometry.timeWidth = 14 * charWidth;
        geometry.laneGap = 46 * charWidth;
        geometry.edgeRoom = geometry.laneGap / 2;
        std::size_t digits = 1;
        for (std::size_t n = largestMessage; n >= 10; n /= 10) {
            ++digits;
        }
        geometry.numberWidth =
            static_cast<double>(std::max<std::size_t>(digits, 4) + 2) * charWidth;
        return geometry;
    }

    double laneX(int lane) const { return timeWidth + edgeRoom + laneGap * lane; }
    // The room of the lanes: from the time margin to the number margin.
    double lanesLeft() const { return timeWidth; }
    double lanesRight(std::size_t laneCount) const {
        return laneX(static_cast<int>(std::max<std::size_t>(laneCount, 1)) - 1) + edgeRoom;
    }
    double width(std::size_t laneCount) const { return lanesRight(laneCount) + numberWidth; }
    // The top of chart row row, counted from the top of the heading.
    double rowTop(std::size_t row) const {
        return headerHeight + rowHeight * static_cast<double>(row);
    }
    // How many characters fit into a span of width pixels, a small gap left at each end.
    std::size_t charsFitting(double width) const {
        const double room = width - charWidth * 2;
        return room <= 0 ? 0 : static_cast<std::size_t>(room / charWidth);
    }
};

}  // namespace veltrace
