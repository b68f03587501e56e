// SPDX-License-Identifier: MIT
#include "core/focus_measure.h"

#include <algorithm>
#include <cstdlib>

namespace zubrik {

namespace {

// The steepest slope at an inner pixel: the larger Sobel component over 8 (the weights 1 2 1
// across a distance of two pixels), so a step of g grey levels from one pixel to the next
// reads about g / 2.
int detailAt(const GreyPicture& p, int x, int y) {
    const std::uint8_t* above = p.pixels + static_cast<std::ptrdiff_t>(y - 1) * p.stride;
    const std::uint8_t* row = above + p.stride;
    const std::uint8_t* below = row + p.stride;
    const int gx = (above[x + 1] + 2 * row[x + 1] + below[x + 1]) -
                   (above[x - 1] + 2 * row[x - 1] + below[x - 1]);
    const int gy =
        (below[x - 1] + 2 * below[x] + below[x + 1]) - (above[x - 1] + 2 * above[x] + above[x + 1]);
    return std::max(std::abs(gx), std::abs(gy)) / 8;
}

bool hasInnerPixels(const GreyPicture& p) {
    return p.pixels != nullptr && p.width >= 3 && p.height >= 3 && p.stride >= p.width;
}

}  // namespace

std::vector<std::uint8_t> strongDetail(const GreyPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    std::vector<std::uint8_t> mask(
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
    if (!hasInnerPixels(picture)) return mask;
    for (int y = 1; y < picture.height - 1; ++y) {
        std::uint8_t* out = mask.data() + static_cast<std::ptrdiff_t>(y) * picture.width;
        for (int x = 1; x < picture.width - 1; ++x) {
            out[x] = detailAt(picture, x, y) >= kStrongDetail ? 1 : 0;
        }
    }
    return mask;
}

int sharpness(const GreyPicture& picture) {
    if (!hasInnerPixels(picture)) return 0;
    const int innerWidth = picture.width - 2;
    const int innerHeight = picture.height - 2;
    const int columns = (innerWidth + kSharpnessSquare / 2) / kSharpnessSquare;
    const int rows = (innerHeight + kSharpnessSquare / 2) / kSharpnessSquare;
    if (columns == 0 || rows == 0) return 0;
    std::vector<long long> sums(static_cast<std::size_t>(columns) * rows, 0);
    std::vector<int> counts(sums.size(), 0);
    for (int y = 1; y < picture.height - 1; ++y) {
        const int row = std::min((y - 1) / kSharpnessSquare, rows - 1);
        for (int x = 1; x < picture.width - 1; ++x) {
            const int column = std::min((x - 1) / kSharpnessSquare, columns - 1);
            const std::size_t square = static_cast<std::size_t>(row) * columns + column;
            sums[square] += detailAt(picture, x, y);
            ++counts[square];
        }
    }
    long long best = 0;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        best = std::max(best, sums[i] / counts[i]);
    }
    return static_cast<int>(best);
}

}  // namespace zubrik
