#include "overview/overview_buckets.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Each pixel row counts the rows it stands for, every row once, as pixelOf places them.
TEST(OverviewBuckets, EachPixelRowCountsItsOwnRows) {
    for (const Shape shape : kShapes) {
        SCOPED_TRACE(testing::Message() << shape.rows << " rows on " << shape.height << " pixels");
        OverviewBuckets buckets;
        buckets.rebuild(shape.rows, shape.height, {}, {});
        std::vector<std::size_t> placed(static_cast<std::size_t>(shape.height));
        for (std::size_t row = 0; row < shape.rows; ++row) {
            ++placed[static_cast<std::size_t>(buckets.pixelOf(row))];
        }
        for (int y = 0; y < shape.height; ++y) {
            ASSERT_EQ(buckets.rowsAt(y), placed[static_cast<std::size_t>(y)]) << "pixel row " << y;
        }
    }
}

// A pixel row shows how much of it a colour or the matches take, not only that they are there:
// 6 % of a long list (the link errors of a busy line) are a short mark on every pixel row, and
// only a pixel row that is all errors is a full one.
TEST(OverviewBuckets, TicksShowHowDenseAColourOrTheMatchesLie) {
    using Tick = OverviewBuckets::RowTick;
    using Share = OverviewBuckets::ColourShare;
    constexpr std::size_t kRows = 600000;
    constexpr int kHeight = 600;  // 1000 rows a pixel row
    std::vector<std::size_t> matches;
    for (std::size_t row = 0; row < kRows; row += 50) {
        matches.push_back(row);
    }
    for (std::size_t row = 1000; row < 2000; ++row) {  // all of pixel row 1
        if (row % 50 != 0) {
            matches.push_back(row);
        }
    }
    std::sort(matches.begin(), matches.end());
    OverviewBuckets buckets;
    buckets.rebuild(kRows, kHeight, matches, [](std::size_t row) -> std::optional<Tick> {
        if (row >= 3000 && row < 4000) {  // pixel row 3: all red
            return Tick{0xff0000, 0};
        }
        if (row >= 5000 && row < 6000) {  // pixel row 5: 2 red, 300 blue, 698 green
            if (row == 5500 || row == 5501) {
                return Tick{0xff0000, 0};
            }
            return row < 5300 ? Tick{0x0000ff, 1} : Tick{0x00ff00, 2};
        }
        if (row % 100 < 6) {
            return Tick{0xff0000, 0};
        }
        return std::nullopt;
    });
    constexpr int kColumn = 4;
    auto lengthOf = [&](const Share& share, int y) {
        return OverviewBuckets::tickLength(share.rows, buckets.rowsAt(y), kColumn);
    };
    ASSERT_EQ(buckets.rowsAt(0), 1000u);
    EXPECT_EQ(buckets.matchesAt(0), 20u);
    EXPECT_EQ(buckets.matchesAt(1), 1000u);
    EXPECT_EQ(OverviewBuckets::tickLength(buckets.matchesAt(0), 1000, kColumn), 1);
    EXPECT_EQ(OverviewBuckets::tickLength(buckets.matchesAt(1), 1000, kColumn), kColumn);

    const auto spread = buckets.coloursAt(kHeight - 1);
    ASSERT_EQ(spread.size(), 1u);
    EXPECT_EQ(spread[0].rows, 60u);
    EXPECT_EQ(lengthOf(spread[0], kHeight - 1), 1);
    ASSERT_EQ(buckets.coloursAt(3).size(), 1u);
    EXPECT_EQ(lengthOf(buckets.coloursAt(3)[0], 3), kColumn);

    const auto mixed = buckets.coloursAt(5);
    ASSERT_EQ(mixed.size(), 3u);
    EXPECT_EQ(mixed[0].colour, 0xff0000u);
    EXPECT_EQ(mixed[0].rows, 2u);
    EXPECT_EQ(mixed[1].colour, 0x0000ffu);
    EXPECT_EQ(mixed[1].rows, 300u);
    EXPECT_EQ(mixed[2].colour, 0x00ff00u);
    EXPECT_EQ(mixed[2].rows, 698u);
    EXPECT_EQ(lengthOf(mixed[0], 5), 1);
    EXPECT_EQ(lengthOf(mixed[1], 5), 1);
    EXPECT_EQ(lengthOf(mixed[2], 5), 3);
}

TEST(OverviewBuckets, TickLengthsRoundTheShareAndShowEveryRow) {
    struct Case {
        std::size_t count;
        std::size_t rows;
        int length;
        int expected;
    };
    const Case cases[] = {
        {0, 10, 4, 0}, {1, 10, 4, 1},  {1, 1000000, 4, 1}, {5, 10, 4, 2}, {6, 10, 4, 2},
        {7, 10, 4, 3}, {10, 10, 4, 4}, {1, 1, 4, 4},       {1, 0, 4, 0},  {3, 10, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OverviewBuckets::tickLength(c.count, c.rows, c.length), c.expected)
            << c.count << " of " << c.rows << " in " << c.length;
    }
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
