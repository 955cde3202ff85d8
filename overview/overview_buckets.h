#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace veltrace {

// The overview strip's picture of a list: each of its pixel rows stands for an equal share of
// the list's rows, from the first at the top to the last at the bottom, and tells how many of
// them are matches and how many each colour takes, so that the strip can show how dense they
// lie. Built once when the rows, the strip's height, the matches or the colours change, so that
// a repaint only reads it.
class OverviewBuckets {
public:
    // A list row's colour (0xRRGGBB) and its rank: of the rows a pixel row shows, the colour of
    // the lowest rank is drawn first, so that a rare colour of an early rule (the errors) is not
    // hidden by a common one of a later rule.
    struct RowTick {
        std::uint32_t colour;
        std::uint32_t rank;
    };
    // A colour among the rows of a pixel row, and how many of them it takes.
    struct ColourShare {
        std::uint32_t colour;
        std::uint32_t rank;
        std::size_t rows;
    };
    using RowColour = std::function<std::optional<RowTick>(std::size_t row)>;

    // matchRows ascend and lie below rowCount.
    void rebuild(std::size_t rowCount, int height, std::span<const std::size_t> matchRows,
                 const RowColour& colourOf);

    std::size_t rowCount() const { return rowCount_; }
    int height() const { return static_cast<int>(matches_.size()); }

    // The pixel row that shows row (row < rowCount(), height() > 0).
    int pixelOf(std::size_t row) const;
    // The list row a click on pixel row y goes to, y clamped into the strip; nothing for an
    // empty list.
    std::optional<std::size_t> rowAt(int y) const;

    // How many list rows pixel row y stands for: none where a short list leaves a gap.
    std::size_t rowsAt(int y) const;
    // How many of them are matches.
    std::size_t matchesAt(int y) const { return matches_[static_cast<std::size_t>(y)]; }
    bool matchedAt(int y) const { return matchesAt(y) != 0; }
    // The colours of its rows, the lowest rank first.
    const std::vector<ColourShare>& coloursAt(int y) const {
        return colours_[static_cast<std::size_t>(y)];
    }
    // The colour of the lowest rank among them.
    std::optional<std::uint32_t> colourAt(int y) const;

    // The length of a tick that shows count of rows rows in a column length pixels long: as
    // long as their share, rounded, and at least a pixel, so a single row stays visible.
    static int tickLength(std::size_t count, std::size_t rows, int length);

private:
    // The first list row of pixel row y, and for y == height() the row count.
    std::size_t firstRowOf(int y) const;

    std::size_t rowCount_ = 0;
    std::vector<std::size_t> matches_;
    std::vector<std::vector<ColourShare>> colours_;
};

}  // namespace veltrace
