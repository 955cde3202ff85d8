#include "overview/overview_buckets.h"

#include <algorithm>

namespace veltrace {

void OverviewBuckets::rebuild(std::size_t rowCount, int height,
                              std::span<const std::size_t> matchRows, const RowColour& colourOf) {
    rowCount_ = rowCount;
    const std::size_t pixels = rowCount == 0 ? 0 : static_cast<std::size_t>(std::max(height, 0));
    matches_.assign(pixels, 0);
    colours_.assign(pixels, {});
    if (pixels == 0) {
        return;
    }
    for (const std::size_t row : matchRows) {
        if (row < rowCount) {
            ++matches_[static_cast<std::size_t>(pixelOf(row))];
        }
    }
    if (!colourOf) {
        return;
    }
    // One walk over the rows; a pixel row holds the few colours of the rules, kept by rank.
    for (std::size_t row = 0; row < rowCount; ++row) {
        const auto tick = colourOf(row);
        if (!tick) {
            continue;
        }
        auto& shares = colours_[static_cast<std::size_t>(pixelOf(row))];
        const auto at = std::find_if(shares.begin(), shares.end(), [&](const ColourShare& share) {
            return share.rank > tick->rank ||
                   (share.rank == tick->rank && share.colour >= tick->colour);
        });
        if (at != shares.end() && at->rank == tick->rank && at->colour == tick->colour) {
            ++at->rows;
        } else {
            shares.insert(at, ColourShare{tick->colour, tick->rank, 1});
        }
    }
}

int OverviewBuckets::pixelOf(std::size_t row) const {
    // Fits 64 bits: a list has fewer than 2^32 rows and a strip far fewer than 2^31 pixels.
    const std::uint64_t pixels = matches_.size();
    return static_cast<int>(static_cast<std::uint64_t>(row) * pixels / rowCount_);
}

std::size_t OverviewBuckets::firstRowOf(int y) const {
    // The smallest row whose pixel row is y or later: row * pixels / rowCount >= y.
    const std::uint64_t pixels = matches_.size();
    return static_cast<std::size_t>((static_cast<std::uint64_t>(y) * rowCount_ + pixels - 1) /
                                    pixels);
}

std::size_t OverviewBuckets::rowsAt(int y) const {
    return firstRowOf(y + 1) - firstRowOf(y);
}

std::optional<std::uint32_t> OverviewBuckets::colourAt(int y) const {
    const auto& shares = coloursAt(y);
    return shares.empty() ? std::nullopt : std::optional(shares.front().colour);
}

int OverviewBuckets::tickLength(std::size_t count, std::size_t rows, int length) {
    if (count == 0 || rows == 0 || length <= 0) {
        return 0;
    }
    const auto share =
        static_cast<int>((count * static_cast<std::size_t>(length) + rows / 2) / rows);
    return std::clamp(share, 1, length);
}

std::optional<std::size_t> OverviewBuckets::rowAt(int y) const {
    if (rowCount_ == 0 || matches_.empty()) {
        return std::nullopt;
    }
    const std::uint64_t pixels = matches_.size();
    const auto pixel = static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(y, 0, static_cast<std::int64_t>(pixels) - 1));
    // A pixel row of a long list holds many rows: the first of them. In a short list a row
    // spans several pixel rows: the last row drawn at or above this one.
    const std::uint64_t row = rowCount_ >= pixels ? firstRowOf(static_cast<int>(pixel))
                                                  : ((pixel + 1) * rowCount_ - 1) / pixels;
    return static_cast<std::size_t>(std::min<std::uint64_t>(row, rowCount_ - 1));
}

}  // namespace veltrace
