// SPDX-License-Identifier: MIT
#include "core/focus_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace zubrik {
namespace {

struct Grey {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
    GreyPicture view() const { return {width, height, width, pixels.data()}; }
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Grey filled(int width, int height, std::uint8_t level) {
    return {width, height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, level)};
}

// Dark on the left, light from column `edge` on.
Grey verticalEdge(int width, int height, int edge, std::uint8_t dark, std::uint8_t light) {
    Grey g = filled(width, height, dark);
    for (int y = 0; y < height; ++y) {
        for (int x = edge; x < width; ++x) g.at(x, y) = light;
    }
    return g;
}

// A box blur of the given radius, along rows and then columns, as a lens out of focus.
Grey blurred(const Grey& in, int radius) {
    Grey rows = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            int sum = 0, n = 0;
            for (int d = -radius; d <= radius; ++d) {
                const int xx = std::clamp(x + d, 0, in.width - 1);
                sum += in.pixels[static_cast<std::size_t>(y) * in.width + xx];
                ++n;
            }
            rows.at(x, y) = static_cast<std::uint8_t>(sum / n);
        }
    }
    Grey out = rows;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            int sum = 0, n = 0;
            for (int d = -radius; d <= radius; ++d) {
                const int yy = std::clamp(y + d, 0, in.height - 1);
                sum += rows.pixels[static_cast<std::size_t>(yy) * in.width + x];
                ++n;
            }
            out.at(x, y) = static_cast<std::uint8_t>(sum / n);
        }
    }
    return out;
}

// Squares of 4 pixels, black and white: fine detail everywhere.
Grey checker(int width, int height) {
    Grey g = filled(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) g.at(x, y) = ((x / 4 + y / 4) % 2) ? 255 : 0;
    }
    return g;
}

int strongCount(const Grey& g) {
    const std::vector<std::uint8_t> mask = strongDetail(g.view());
    return static_cast<int>(std::count(mask.begin(), mask.end(), 1));
}

TEST(FocusMeasure, StrongDetailFollowsASharpEdgeAndNotABlurredOne) {
    struct Case {
        const char* what;
        Grey picture;
        bool strong;
    };
    const Grey edge = verticalEdge(64, 40, 32, 20, 235);
    const Case cases[] = {
        {"a sharp black to white edge", edge, true},
        {"the same edge, lighter overall", verticalEdge(64, 40, 32, 60, 255), true},
        {"a sharp edge of little contrast", verticalEdge(64, 40, 32, 100, 150), false},
        {"the edge slightly soft", blurred(edge, 1), true},
        {"the edge out of focus", blurred(edge, 4), false},
        {"fine detail everywhere", checker(64, 40), true},
        {"that detail out of focus", blurred(checker(64, 40), 4), false},
        {"a flat grey", filled(64, 40, 128), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strongCount(c.picture) > 0, c.strong) << c.what;
    }
}

TEST(FocusMeasure, TheMaskMarksTheEdgeItselfAndLeavesTheBorderOut) {
    const Grey edge = verticalEdge(20, 10, 10, 0, 255);
    const std::vector<std::uint8_t> mask = strongDetail(edge.view());
    ASSERT_EQ(mask.size(), 200u);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool border = x == 0 || y == 0 || x == 19 || y == 9;
            const bool onEdge = x == 9 || x == 10;
            EXPECT_EQ(mask[static_cast<std::size_t>(y) * 20 + x], !border && onEdge ? 1 : 0)
                << x << "," << y;
        }
    }
}

TEST(FocusMeasure, AStrideLongerThanARowIsHonoured) {
    // The same edge in rows padded with bright bytes that must not be read as pixels.
    const int width = 16, height = 8, stride = 24;
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride) * height, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) padded[static_cast<std::size_t>(y) * stride + x] = 90;
    }
    const GreyPicture flat{width, height, stride, padded.data()};
    const std::vector<std::uint8_t> mask = strongDetail(flat);
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 1), 0);
    EXPECT_EQ(sharpness(flat), 0);
}

TEST(FocusMeasure, SharpnessRanksFocusAndIsTakenWhereThePictureIsSharpest) {
    const Grey sharp = checker(128, 96);
    const Grey soft = blurred(sharp, 1);
    const Grey blur = blurred(sharp, 4);
    EXPECT_GT(sharpness(sharp.view()), sharpness(soft.view()));
    EXPECT_GT(sharpness(soft.view()), sharpness(blur.view()));

    // A small subject in focus against a background out of focus counts as sharp.
    Grey subject = blur;
    for (int y = 32; y < 64; ++y) {
        for (int x = 64; x < 96; ++x)
            subject.at(x, y) = sharp.pixels[static_cast<std::size_t>(y) * 128 + x];
    }
    EXPECT_GE(sharpness(subject.view()), sharpness(sharp.view()) * 9 / 10);
    EXPECT_GT(sharpness(subject.view()), 2 * sharpness(blur.view()));
}

TEST(FocusMeasure, PicturesWithNothingToMeasure) {
    // A picture too small for a figure still shows its detail; one without inner pixels has
    // none to show.
    struct Case {
        const char* what;
        GreyPicture picture;
        bool detailShown;
    };
    const Grey tiny = checker(8, 8);
    const Grey line = checker(200, 2);
    const Case cases[] = {
        {"no pixels", {}, false},
        {"smaller than half a square", tiny.view(), true},
        {"one row short of a neighbourhood", line.view(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharpness(c.picture), 0) << c.what;
        const std::vector<std::uint8_t> mask = strongDetail(c.picture);
        EXPECT_EQ(mask.size(), static_cast<std::size_t>(c.picture.width * c.picture.height))
            << c.what;
        EXPECT_EQ(std::accumulate(mask.begin(), mask.end(), 0) > 0, c.detailShown) << c.what;
    }
}

}  // namespace
}  // namespace zubrik
