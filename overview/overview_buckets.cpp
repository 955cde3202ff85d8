#include "overview/overview_buckets.h"

#include <algorithm>

namespace veltrace {

void OverviewBuckets::rebuild(std::size_t rowCount, int height,
                              std::span<const std::size_t> matchRows, const RowColour& colourOf) {
    rowCount_ = rowCount;
    const std::size_t pixels = rowCount == 0 ? 0 : static_cast<std::size_t>(std::max(height, 0));
    matched_.assign(pixels, 0);
    colours_.assign(pixels, std::nullopt);
    if (pixels == 0) {
        return;
    }
    for (const std::size_t row : matchRows) {
        if (row < rowCount) {
            matched_[static_cast<std::size_t>(pixelOf(row))] = 1;
        }
    }
    if (!colourOf) {
        return;
    }
    // One walk over the rows, each pixel row taking the colour of the lowest rank among its rows.
    std::vector<std::uint32_t> ranks(pixels, UINT32_MAX);
    for (std::size_t row = 0; row < rowCount; ++row) {
        const auto pixel = static_cast<std::size_t>(pixelOf(row));
        if (ranks[pixel] == 0) {
            continue;
        }
        if (const auto tick = colourOf(row); tick && tick->rank < ranks[pixel]) {
            ranks[pixel] = tick->rank;
            colours_[pixel] = tick->colour;
        }
    }
}

int OverviewBuckets::pixelOf(std::size_t row) const {
    // Fits 64 bits: a list has fewer than 2^32 rows and a strip far fewer than 2^31 pixels.
    const std::uint64_t pixels = matched_.size();
    return static_cast<int>(static_cast<std::uint64_t>(row) * pixels / rowCount_);
}

std::optional<std::size_t> OverviewBuckets::rowAt(int y) const {
    if (rowCount_ == 0 || matched_.empty()) {
        return std::nullopt;
    }
    const std::uint64_t pixels = matched_.size();
    const auto pixel = static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(y, 0, static_cast<std::int64_t>(pixels) - 1));
    // A pixel row of a long list holds many rows: the first of them. In a short list a row
    // spans several pixel rows: the last row drawn at or above this one.
    const std::uint64_t row = rowCount_ >= pixels ? (pixel * rowCount_ + pixels - 1) / pixels
                                                  : ((pixel + 1) * rowCount_ - 1) / pixels;
    return static_cast<std::size_t>(std::min<std::uint64_t>(row, rowCount_ - 1));
}

}  // namespace veltrace
