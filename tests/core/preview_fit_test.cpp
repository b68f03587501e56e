// SPDX-License-Identifier: MIT
#include "core/preview_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zubrik {
namespace {

// Checks how fitPreview scales a picture into a box of 273 by 361, the limits shared by both
// tests. The first table expects exact sizes together with their whole-pixel versions; the second
// feeds in sizes that cannot be scaled and expects zeros throughout.
constexpr double kBoxWidth = 273;
constexpr double kBoxHeight = 361;

struct FitCase {
    double imageWidth;
    double imageHeight;
    double width;
    double height;
    // Halves round up, and a side does not fall below one pixel: 136.5 gives 137 and 0.273 gives
    // 1.
    int roundedWidth;
    int roundedHeight;
};

TEST(FitPreview, FitsIntoTheBoxKeepingProportions) {
    // The side that hits the box first sets the scale: 800 x 400 is limited by width, giving 273 x
    // 136.5, and 400 x 800 by height, giving 180.5 x 361.
    const std::vector<FitCase> cases = {
        {10, 10, 273, 273, 273, 273},    // small pictures are enlarged
        {546, 722, 273, 361, 273, 361},  // ratio equal to the box's: width-limited
        // Equal ratio again; only the width-limited rule leaves the height a hair under 361.
        {13377, 17689, 273, 360.99999999999994, 273, 361},
        {400, 800, 180.5, 361, 181, 361},
        {800, 400, 273, 136.5, 273, 137},
        {273, 361, 273, 361, 273, 361},
        {6000, 4000, 273, 182, 273, 182},
        // Dividing first leaves this just under .5; multiplying first would give 227.5.
        {102, 85, 273, 227.49999999999997, 273, 227},
        // Far too thin to show: still one pixel wide.
        {1, 1000, 0.361, 361, 1, 361},
        {1000, 1, 273, 0.273, 273, 1},
    };
    for (const FitCase& c : cases) {
        const PreviewSize size = fitPreview(c.imageWidth, c.imageHeight, kBoxWidth, kBoxHeight);
        SCOPED_TRACE(testing::Message() << c.imageWidth << " x " << c.imageHeight);
        // Compared exactly on purpose: EXPECT_DOUBLE_EQ tolerates a few units in the last place
        // and would accept 227.5 for 227.49999999999997, though the two round to different pixels.
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.roundedWidth, c.roundedWidth);
        EXPECT_EQ(size.roundedHeight, c.roundedHeight);
    }
}

struct DegenerateCase {
    double imageWidth;
    double imageHeight;
    double maxWidth;
    double maxHeight;
};

TEST(FitPreview, UnusableSizesGiveAnEmptyBox) {
    // Ordered comparisons with NaN are false, so a test such as "width <= 0" alone would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The smallest positive double: it passes a check for being above zero, and the trouble shows
    // only in the division.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<DegenerateCase> cases = {
        {0, 10, kBoxWidth, kBoxHeight},
        {10, 0, kBoxWidth, kBoxHeight},
        {0, 0, kBoxWidth, kBoxHeight},
        {-5, 10, kBoxWidth, kBoxHeight},
        {10, -5, kBoxWidth, kBoxHeight},
        {nan, 10, kBoxWidth, kBoxHeight},
        {10, nan, kBoxWidth, kBoxHeight},
        {inf, 10, kBoxWidth, kBoxHeight},
        {10, 10, 0, kBoxHeight},
        {10, 10, kBoxWidth, 0},
        {10, 10, nan, kBoxHeight},
        {10, 10, kBoxWidth, -1},
        {tiny, tiny, kBoxWidth, kBoxHeight},  // the quotient overflows
    };
    for (const DegenerateCase& c : cases) {
        const PreviewSize size = fitPreview(c.imageWidth, c.imageHeight, c.maxWidth, c.maxHeight);
        SCOPED_TRACE(testing::Message() << c.imageWidth << " x " << c.imageHeight << " in "
                                        << c.maxWidth << " x " << c.maxHeight);
        EXPECT_EQ(size.width, 0);
        EXPECT_EQ(size.height, 0);
        // Zero here, not the one-pixel minimum that very thin but usable pictures get.
        EXPECT_EQ(size.roundedWidth, 0);
        EXPECT_EQ(size.roundedHeight, 0);
    }
}

}  // namespace
}  // namespace zubrik
