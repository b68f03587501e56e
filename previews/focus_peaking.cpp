// SPDX-License-Identifier: MIT
#include "previews/focus_peaking.h"

#include "core/focus_measure.h"

namespace zubrik {

namespace {

// The luma of each pixel, the same from every format (Qt's own grey conversion differs
// between source formats).
QImage greyOf(const QImage& picture) {
    const QImage colour = picture.convertToFormat(QImage::Format_RGB32);
    QImage grey(colour.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < colour.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < colour.width(); ++x) out[x] = static_cast<uchar>(qGray(in[x]));
    }
    return grey;
}

GreyPicture viewOf(const QImage& grey) {
    return {grey.width(), grey.height(), static_cast<int>(grey.bytesPerLine()), grey.constBits()};
}

}  // namespace

QImage focusPeaking(const QImage& shown) {
    if (shown.isNull()) return {};
    const QImage grey = greyOf(shown);
    const std::vector<std::uint8_t> mask = strongDetail(viewOf(grey));
    QImage overlay(shown.size(), QImage::Format_ARGB32_Premultiplied);
    overlay.setDevicePixelRatio(shown.devicePixelRatio());
    overlay.fill(Qt::transparent);
    const int width = shown.width();
    for (int y = 0; y < shown.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(overlay.scanLine(y));
        const std::uint8_t* strong = mask.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (strong[x] != 0) line[x] = kPeakingColour;
        }
    }
    return overlay;
}

int sharpnessOf(const QImage& picture) {
    if (picture.isNull()) return 0;
    const QImage grey = greyOf(picture);
    return sharpness(viewOf(grey));
}

}  // namespace zubrik
