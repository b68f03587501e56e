// SPDX-License-Identifier: MIT
#include "bench/photo_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>

namespace zubrik::bench {

namespace {

// Paints a synthetic picture one row at a time from a seed. The constructor makes the random draws
// once and stores the results: a texture tile, a horizon height per column and a list of shapes.
// After that row() only reads them and layers background, shapes and noise into the caller's
// buffer. Since it changes no member, rows can be asked for in any order, or twice, and come out
// the same.
constexpr int kTile = 256;
constexpr int kShapes = 28;
constexpr float kTau = 6.2831853f;
// Levels of brightness noise, from end to end: about 2.5 bits a pixel at quality 90, like a
// camera's own JPEGs.
constexpr int kLumaNoise = 21;

// A well-mixed hash of a position: noise that needs no state, so rows are independent.
uint32_t mix(uint32_t x) {
    // Shifts and multiplications by odd constants can each be undone, so two different inputs
    // never give the same result. The arithmetic wraps at 32 bits by design.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Clamping comes before rounding, so the result fits a byte: 379.5 becomes 255 and -3 becomes 0.
uint8_t clampByte(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

}  // namespace

PhotoPixels::PhotoPixels(int width, int height, uint32_t seed)
    : width_(width), height_(height), seed_(seed) {
    // The order of draws is part of the picture: six phases, then the values of each shape in
    // turn. An added or moved draw changes what a given seed yields.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);

    texture_.resize(std::size_t{kTile} * kTile);
    float phase[6];
    for (float& p : phase) p = unit(random) * kTau;
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            // The angles run one full turn across the tile and are multiplied by whole numbers
            // below, so opposite edges meet and the tile repeats without a seam. The sum stays
            // within 22 either way.
            const float u = static_cast<float>(x) / kTile * kTau;
            const float v = static_cast<float>(y) / kTile * kTau;
            texture_[y * kTile + x] =
                9.0f * std::sin(3 * u + 2 * v + phase[0]) +
                6.0f * std::sin(7 * u - 5 * v + phase[1]) +
                4.0f * std::sin(13 * u + 11 * v + phase[2]) +
                3.0f * std::sin(29 * v + phase[3]) * std::sin(23 * u + phase[4]);
        }
    }

    horizon_.resize(width);
    for (int x = 0; x < width; ++x) {
        const float u = static_cast<float>(x) / width * kTau;
        // The two waves shift the line by at most 0.09 of the height, so it lies between 0.46 and
        // 0.64: rows 1840 to 2560 of 4000.
        horizon_[x] = height * (0.55f + 0.06f * std::sin(1.3f * u + phase[5]) +
                                0.03f * std::sin(4.1f * u + phase[0]));
    }

    const int smaller = std::min(width, height);
    for (int i = 0; i < kShapes; ++i) {
        Shape shape{};
        shape.round = i % 2 == 0;
        shape.centerX = static_cast<int>(unit(random) * width);
        shape.centerY = static_cast<int>(unit(random) * height);
        // At least 1, because row() divides by both radii; on a 16 x 16 picture 16 * 0.03 would
        // truncate to 0.
        shape.radiusX = std::max(1, static_cast<int>(smaller * (0.03f + 0.15f * unit(random))));
        shape.radiusY = std::max(1, static_cast<int>(smaller * (0.03f + 0.15f * unit(random))));
        shape.red = 30 + 200 * unit(random);
        shape.green = 30 + 200 * unit(random);
        shape.blue = 30 + 200 * unit(random);
        shapes_.push_back(shape);
    }
}

void PhotoPixels::row(int y, uint8_t* rgb) const {
    const float v = static_cast<float>(y) / height_;
    const float* texture = &texture_[std::size_t(y % kTile) * kTile];

    // Sky above the horizon, ground below, each with its own gradient.
    for (int x = 0; x < width_; ++x) {
        const float u = static_cast<float>(x) / width_;
        const float detail = texture[x % kTile];
        float r, g, b;
        if (y < horizon_[x]) {
            r = 90 + 80 * v + 30 * u;
            g = 140 + 60 * v;
            b = 230 - 40 * v;
        } else {
            const float depth = (y - horizon_[x]) / height_;
            r = 70 + 90 * depth + 25 * u + 1.5f * detail;
            g = 110 + 40 * depth + 1.5f * detail;
            b = 40 + 30 * depth;
        }
        uint8_t* const pixel = rgb + std::size_t(x) * 3;
        pixel[0] = clampByte(r + detail);
        pixel[1] = clampByte(g + detail);
        pixel[2] = clampByte(b + 0.5f * detail);
    }

    // Shapes, lit from the top left: only the span each one covers on this row is touched.
    for (const Shape& shape : shapes_) {
        const int dy = y - shape.centerY;
        // Besides saving work, this keeps dy / radiusY within -1 to 1 for the steps below.
        if (dy < -shape.radiusY || dy > shape.radiusY) continue;
        int half = shape.radiusX;
        if (shape.round) {
            const double t = static_cast<double>(dy) / shape.radiusY;
            // Half the width of an ellipse at this height: radii 100 and 50 with dy 30 give t =
            // 0.6, a root of 0.8 and a half of 80.
            half = static_cast<int>(shape.radiusX * std::sqrt(std::max(0.0, 1 - t * t)));
        }
        const int from = std::max(0, shape.centerX - half);
        const int to = std::min(width_ - 1, shape.centerX + half);
        const float vertical = static_cast<float>(dy) / shape.radiusY;
        for (int x = from; x <= to; ++x) {
            const float horizontal = static_cast<float>(x - shape.centerX) / shape.radiusX;
            // Runs from 1.65 at a rectangle's top left corner to 0.65 at its bottom right, so
            // bright colours can pass 255 and rely on clampByte.
            const float light = 1.15f - 0.25f * (horizontal + vertical);
            const float detail = 0.7f * texture[x % kTile];
            uint8_t* const pixel = rgb + std::size_t(x) * 3;
            pixel[0] = clampByte(shape.red * light + detail);
            pixel[1] = clampByte(shape.green * light + detail);
            pixel[2] = clampByte(shape.blue * light + detail);
        }
    }

    // Sensor noise: mostly in brightness, shared by the channels, a little in colour.
    const uint32_t rowKey = mix(static_cast<uint32_t>(y) * 0x9E3779B9U ^ seed_);
    for (int x = 0; x < width_; ++x) {
        const uint32_t n = mix(rowKey + static_cast<uint32_t>(x));
        // The low byte scales to 0 to 20, then shifts to -10 to 10.
        const int luma = static_cast<int>(n & 255) * kLumaNoise / 256 - kLumaNoise / 2;
        for (int c = 0; c < 3; ++c) {
            // Each channel takes three bits from its own higher byte of n, giving -3 to 4
            // independently of the brightness bits.
            const int offset = luma + static_cast<int>((n >> (8 + 8 * c)) & 7) - 3;
            const int value = rgb[3 * x + c] + offset;
            rgb[3 * x + c] = static_cast<uint8_t>(std::clamp(value, 0, 255));
        }
    }
}

}  // namespace zubrik::bench
