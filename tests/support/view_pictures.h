// SPDX-License-Identifier: MIT
#pragma once

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

// Readable failures for the geometry the tests compare.
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << "x" << size.height();
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}
inline void PrintTo(const QPointF& point, std::ostream* out) {
    *out << "(" << point.x() << ", " << point.y() << ")";
}

namespace zubrik::test {

// A picture whose every neighbourhood looks different, so that a part from the wrong place
// is told apart, and smooth enough that JPEG keeps it closely.
inline QImage waves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qRgb(128 + int(100 * std::sin(x / 5.0)), 128 + int(100 * std::sin(y / 6.0)),
                           128 + int(60 * std::sin((x + y) / 9.0)));
        }
    }
    return image;
}

inline QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return bytes;
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
inline int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return most;
}

}  // namespace zubrik::test
