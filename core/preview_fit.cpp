// SPDX-License-Identifier: MIT
#include "core/preview_fit.h"

#include <climits>
#include <cmath>

namespace zubrik {

namespace {

bool usable(double v) { return std::isfinite(v) && v > 0; }

int wholePixels(double v) {
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    const long rounded = std::lround(v);
    return rounded < 1 ? 1 : static_cast<int>(rounded);
}

}  // namespace

PreviewSize fitPreview(double imageWidth, double imageHeight, double maxWidth, double maxHeight) {
    PreviewSize size;
    if (!usable(imageWidth) || !usable(imageHeight) || !usable(maxWidth) || !usable(maxHeight)) {
        return size;
    }

    const double imgRatio = imageHeight / imageWidth;
    const double maxRatio = maxHeight / maxWidth;
    // Division before product, as the box sizes were always computed; it decides the
    // last bit of the fraction and so which way a .5 rounds.
    if (imgRatio > maxRatio) {
        size.height = maxHeight;
        size.width = maxHeight / imageHeight * imageWidth;
    } else {
        size.width = maxWidth;
        size.height = maxWidth / imageWidth * imageHeight;
    }
    // Extreme sizes can overflow the intermediate quotient.
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) {
        return PreviewSize{};
    }
    size.roundedWidth = wholePixels(size.width);
    size.roundedHeight = wholePixels(size.height);
    return size;
}

}  // namespace zubrik
