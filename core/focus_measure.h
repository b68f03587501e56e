// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace zubrik {

// A picture's grey levels (0 to 255), row by row; stride is the distance between rows.
struct GreyPicture {
    int width = 0;
    int height = 0;
    int stride = 0;
    const std::uint8_t* pixels = nullptr;
};

// Detail is the steepest grey slope at a pixel, in grey levels per pixel, from a 3x3 Sobel
// over its neighbours. The measure is fixed, not a share of each picture, so a blurred frame
// shows little or no detail however it is lit: a sharp edge between black and white measures
// about 127, the same edge blurred over a few pixels a quarter of that.
inline constexpr int kStrongDetail = 48;

// For each pixel, 1 where its detail is at least kStrongDetail, else 0; the border pixels,
// which have no full neighbourhood, are 0.
std::vector<std::uint8_t> strongDetail(const GreyPicture& picture);

// How sharp the picture is where it is sharpest: the mean detail of its best square of
// kSharpnessSquare pixels, so a small subject in focus against a blurred background counts
// fully. Pixels left over at the right and bottom, less than half a square, join the last
// square. 0 for a picture too small to hold half a square.
inline constexpr int kSharpnessSquare = 32;
int sharpness(const GreyPicture& picture);

}  // namespace zubrik
