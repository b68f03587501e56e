// SPDX-License-Identifier: MIT
#include "previews/enlarge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zubrik {

namespace {

// Where an output pixel's centre falls in the source: the two source pixels on either side
// and the weight of the second, in 256ths.
struct Tap {
    int first = 0;
    int second = 0;
    std::uint32_t weight = 0;
};

std::vector<Tap> taps(int from, int to) {
    std::vector<Tap> out(static_cast<std::size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double at = std::max(0.0, (i + 0.5) * step - 0.5);
        const int first = std::min(int(at), from - 1);
        out[std::size_t(i)] = {first, std::min(first + 1, from - 1),
                               std::uint32_t(std::lround((at - first) * 256))};
    }
    return out;
}

// The two pixels mixed, all four channels at once: red and blue in one word, alpha and
// green in the other.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t redBlue = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8;
    const std::uint32_t alphaGreen =
        (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) >> 8;
    return (redBlue & 0x00FF00FFu) | ((alphaGreen & 0x00FF00FFu) << 8);
}

}  // namespace

QImage enlarged(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty() || image.size() == size) return image;
    if (image.format() != QImage::Format_RGB32 || size.width() < image.width() ||
        size.height() < image.height()) {
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) return out;
    const std::vector<Tap> across = taps(image.width(), size.width());
    const std::vector<Tap> down = taps(image.height(), size.height());
    std::vector<std::uint32_t> upper(std::size_t(size.width()));
    std::vector<std::uint32_t> lower(std::size_t(size.width()));
    const auto widen = [&](int row, std::vector<std::uint32_t>& into) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(row));
        for (std::size_t x = 0; x < across.size(); ++x) {
            into[x] = mix(line[across[x].first], line[across[x].second], across[x].weight);
        }
    };
    // Each source row is widened once: moving down a row, the lower one becomes the upper.
    int upperRow = -1;
    int lowerRow = -1;
    for (int y = 0; y < size.height(); ++y) {
        const Tap& tap = down[std::size_t(y)];
        if (tap.first == lowerRow && tap.first != upperRow) {
            upper.swap(lower);
            std::swap(upperRow, lowerRow);
        }
        if (tap.first != upperRow) {
            widen(tap.first, upper);
            upperRow = tap.first;
        }
        if (tap.second != lowerRow) {
            widen(tap.second, lower);
            lowerRow = tap.second;
        }
        auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (std::size_t x = 0; x < upper.size(); ++x) {
            target[x] = mix(upper[x], lower[x], tap.weight) | 0xFF000000u;
        }
    }
    return out;
}

}  // namespace zubrik
