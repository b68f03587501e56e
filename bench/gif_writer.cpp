// SPDX-License-Identifier: MIT
#include "bench/gif_writer.h"

#include <QFile>

#include <cstdint>
#include <vector>

#include "tests/support/gif_bytes.h"

namespace zubrik::bench {

namespace {

constexpr int kCubeSteps = 6;
constexpr int kCubeColours = kCubeSteps * kCubeSteps * kCubeSteps;

int cubeStep(uint8_t value) { return value * kCubeSteps / 256; }

// The cube's 216 colours, then a ramp of greys.
QRgb paletteColour(int index) {
    if (index >= kCubeColours) {
        const int level = (index - kCubeColours) * 255 / (255 - kCubeColours);
        return qRgb(level, level, level);
    }
    return qRgb(index / 36 * 51, index / 6 % 6 * 51, index % 6 * 51);
}

}  // namespace

bool writeGif(const QString& path, const PhotoPixels& pixels) {
    if (pixels.width() > 0xFFFF || pixels.height() > 0xFFFF) return false;

    // The maker asks for pixels row by row, so one row of the photo is made at a time.
    std::vector<uint8_t> line(static_cast<size_t>(pixels.width()) * 3);
    int lineY = -1;
    const QByteArray gif =
        test::gifBytes(pixels.width(), pixels.height(), paletteColour, [&](int x, int y) {
            if (y != lineY) {
                pixels.row(y, line.data());
                lineY = y;
            }
            const uint8_t* p = &line[static_cast<size_t>(x) * 3];
            return cubeStep(p[0]) * 36 + cubeStep(p[1]) * 6 + cubeStep(p[2]);
        });

    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size() && file.flush();
}

}  // namespace zubrik::bench
