// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace zubrik::test {

// The parts of a BMP file a test chooses; the headers are put together around them.
struct BmpParts {
    int width = 1;
    int height = 1;  // negative: stored top-down
    int bitsPerPixel = 24;
    std::uint32_t compression = 0;     // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    int infoHeaderSize = 40;           // 40, 108 or 124
    std::vector<std::uint32_t> masks;  // red, green, blue (and alpha from 108 on)
    std::vector<QRgb> colours;         // the colour table
    QByteArray pixels;                 // the stored rows or the run-length codes
};

QByteArray bmpBytes(const BmpParts& parts);

}  // namespace zubrik::test
