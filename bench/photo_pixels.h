// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace zubrik::bench {

// A picture that compresses like a photograph: soft gradients, a horizon, shaded shapes,
// fine texture and sensor-like noise. Any row can be made on its own, so a picture far larger
// than memory should hold is written strip by strip.
class PhotoPixels {
public:
    PhotoPixels(int width, int height, uint32_t seed = 1);

    int width() const { return width_; }
    int height() const { return height_; }
    // Fills width() * 3 bytes, red, green, blue.
    void row(int y, uint8_t* rgb) const;

private:
    struct Shape {
        bool round;
        int centerX, centerY, radiusX, radiusY;
        float red, green, blue;
    };

    int width_;
    int height_;
    uint32_t seed_;
    std::vector<float> texture_;  // a tile of smooth detail, repeated
    std::vector<float> horizon_;  // per column, where the ground starts
    std::vector<Shape> shapes_;
};

}  // namespace zubrik::bench
