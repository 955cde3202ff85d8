#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace veltrace {

// The overview strip's picture of a list: each of its pixel rows stands for an equal share of
// the list's rows, from the first at the top to the last at the bottom. Built once when the rows,
// the strip's height, the matches or the colours change, so that a repaint only reads it.
class OverviewBuckets {
public:
    // A list row's colour (0xRRGGBB) and its rank: of the rows a pixel row shows, the colour of
    // the lowest rank is drawn, so that a rare colour of an early rule (the errors) is not hidden
    // by a common one of a later rule.
    struct RowTick {
        std::uint32_t colour;
        std::uint32_t rank;
    };
    using RowColour = std::function<std::optional<RowTick>(std::size_t row)>;

    // matchRows ascend and lie below rowCount.
    void rebuild(std::size_t rowCount, int height, std::span<const std::size_t> matchRows,
                 const RowColour& colourOf);

    std::size_t rowCount() const { return rowCount_; }
    int height() const { return static_cast<int>(matched_.size()); }

    // The pixel row that shows row (row < rowCount(), height() > 0).
    int pixelOf(std::size_t row) const;
    // The list row a click on pixel row y goes to, y clamped into the strip; nothing for an
    // empty list.
    std::optional<std::size_t> rowAt(int y) const;

    bool matchedAt(int y) const { return matched_[static_cast<std::size_t>(y)] != 0; }
    std::optional<std::uint32_t> colourAt(int y) const {
        return colours_[static_cast<std::size_t>(y)];
    }

private:
    std::size_t rowCount_ = 0;
    std::vector<std::uint8_t> matched_;
    std::vector<std::optional<std::uint32_t>> colours_;
};

}  // namespace veltrace
