// SPDX-License-Identifier: MIT
#pragma once

namespace zubrik {

struct PreviewSize {
    double width = 0;  // fractional, as the fitting rule gives it
    double height = 0;
    int roundedWidth = 0;  // nearest whole pixel, at least 1
    int roundedHeight = 0;
};

// Fits a picture of the given natural size into a box of at most maxWidth x maxHeight,
// keeping its proportions; small pictures are enlarged. A picture relatively taller than
// the box (ratio strictly greater) is height-limited, any other is width-limited.
// A size that is zero, negative or not a number gives all zeros.
PreviewSize fitPreview(double imageWidth, double imageHeight, double maxWidth, double maxHeight);

}  // namespace zubrik
