#include "overview/overview_buckets.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrace {
namespace {

struct Shape {
    std::size_t rows;
    int height;
};

// Long lists put many rows on a pixel row, short ones spread a row over several.
const Shape kShapes[] = {{600000, 587}, {1000, 1000}, {1001, 1000}, {7, 300}, {1, 50}, {3, 2}};

TEST(OverviewBuckets, ClickAndTickAgreeFromTopToBottom) {
    for (const Shape shape : kShapes) {
        SCOPED_TRACE(testing::Message() << shape.rows << " rows on " << shape.height << " pixels");
        OverviewBuckets buckets;
        buckets.rebuild(shape.rows, shape.height, {}, {});
        EXPECT_EQ(buckets.rowAt(0), 0u);
        EXPECT_EQ(buckets.pixelOf(0), 0);
        EXPECT_LT(buckets.pixelOf(shape.rows - 1), shape.height);
        EXPECT_EQ(buckets.pixelOf(buckets.rowAt(shape.height - 1).value_or(0)),
                  buckets.pixelOf(shape.rows - 1));
        for (int y = 0; y < shape.height; ++y) {
            const std::size_t row = *buckets.rowAt(y);
            ASSERT_LT(row, shape.rows);
            if (shape.rows >= static_cast<std::size_t>(shape.height)) {
                // The first row the pixel row stands for.
                ASSERT_EQ(buckets.pixelOf(row), y);
                ASSERT_TRUE(row == 0 || buckets.pixelOf(row - 1) == y - 1);
            } else {
                // The row whose tick is at or just above the pixel.
                ASSERT_LE(buckets.pixelOf(row), y);
                ASSERT_TRUE(row + 1 == shape.rows || buckets.pixelOf(row + 1) > y);
            }
        }
        // Clicks outside the strip go to its ends.
        EXPECT_EQ(buckets.rowAt(-5), 0u);
        EXPECT_EQ(buckets.rowAt(shape.height + 9), buckets.rowAt(shape.height - 1));
    }
}

TEST(OverviewBuckets, MatchesAndColoursLandOnTheirPixelRows) {
    OverviewBuckets buckets;
    const std::vector<std::size_t> matches = {0, 499, 500, 999};
    // Rows 250 to 299 are red, every row from 600 on blue but row 655, which is red, the first
    // rule's colour; row 1 has no colour.
    using Tick = OverviewBuckets::RowTick;
    buckets.rebuild(1000, 100, matches, [](std::size_t row) -> std::optional<Tick> {
        if ((row >= 250 && row < 300) || row == 655) {
            return Tick{0xff0000, 0};
        }
        if (row >= 600) {
            return Tick{0x0000ff, 1};
        }
        return std::nullopt;
    });
    std::vector<int> matched;
    for (int y = 0; y < buckets.height(); ++y) {
        if (buckets.matchedAt(y)) {
            matched.push_back(y);
        }
    }
    EXPECT_EQ(matched, (std::vector<int>{0, 49, 50, 99}));
    EXPECT_EQ(buckets.colourAt(24), std::nullopt);
    EXPECT_EQ(buckets.colourAt(25), 0xff0000u);
    EXPECT_EQ(buckets.colourAt(29), 0xff0000u);
    EXPECT_EQ(buckets.colourAt(30), std::nullopt);
    EXPECT_EQ(buckets.colourAt(60), 0x0000ffu);
    EXPECT_EQ(buckets.colourAt(65), 0xff0000u);
    EXPECT_EQ(buckets.colourAt(66), 0x0000ffu);
    EXPECT_EQ(buckets.colourAt(99), 0x0000ffu);
}

TEST(OverviewBuckets, EmptyListOrStripHasNoRowToGoTo) {
    OverviewBuckets buckets;
    const std::vector<std::size_t> matches = {0};
    buckets.rebuild(0, 100, {}, {});
    EXPECT_EQ(buckets.height(), 0);
    EXPECT_EQ(buckets.rowAt(3), std::nullopt);
    buckets.rebuild(10, 0, matches, {});
    EXPECT_EQ(buckets.rowAt(0), std::nullopt);
}

}  // namespace
}  // namespace veltrace
