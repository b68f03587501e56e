// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace zubrik {

// A region asked for, clipped to the picture: `part` is what lies inside it, `output` the size
// the part is decoded at, the region's scale kept.
struct RegionScale {
    QRect part;
    QSize output;
    bool usable() const { return !part.isEmpty() && !output.isEmpty(); }
};

inline RegionScale regionScale(QRect region, QSize size, QSize natural) {
    if (region.isEmpty() || !size.isValid() || size.isEmpty() || natural.isEmpty()) return {};
    const QRect part = region.intersected(QRect(QPoint(0, 0), natural));
    if (part.isEmpty()) return {};
    const auto scaled = [](int length, int partLength, int regionLength) {
        if (partLength == regionLength) return length;
        return std::max(1,
                        static_cast<int>(std::lround(double(length) * partLength / regionLength)));
    };
    return {part, QSize(scaled(size.width(), part.width(), region.width()),
                        scaled(size.height(), part.height(), region.height()))};
}

}  // namespace zubrik
