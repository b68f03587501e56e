// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>

namespace zubrik {

// The picture enlarged to `size` (no smaller than it either way) by bilinear filtering, pixel
// centres on pixel centres as Qt's smooth scaling has them. An opaque 32-bit picture takes a
// direct path several times faster than QImage::scaled, which goes through a general
// transform for enlarging; any other is handed to QImage::scaled.
QImage enlarged(const QImage& image, QSize size);

}  // namespace zubrik
