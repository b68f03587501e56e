// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QRgb>
#include <QSize>

#include <functional>

namespace zubrik::test {

// A GIF put together byte by byte, since Qt reads GIF but cannot write it: a global table of
// 256 colours, and each pixel one 9-bit literal code, with a clear code before the code table
// could grow. header, when given, is the size the file claims instead of its real one.
QByteArray gifBytes(int width, int height, const std::function<QRgb(int index)>& colour,
                    const std::function<int(int x, int y)>& pixel, QSize header = {});

// Where the size fields stand in such a file: the screen's, then the image's.
constexpr int kGifScreenWidthAt = 6;
constexpr int kGifImageWidthAt = 13 + 3 * 256 + 5;

}  // namespace zubrik::test
