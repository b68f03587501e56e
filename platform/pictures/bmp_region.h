// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <QRect>

#include "platform/pictures/bmp_reader.h"

namespace zubrik {

// Reads the part `region` (clipped to the picture) of a BMP at the start of the device, at
// `size` pixels for the whole of `region`: of an uncompressed file only the rows of the part
// are read; a run-length file is decoded through, its other rows dropped as they come. The
// columns outside the part are never kept. NotHandled for every kind readBmp leaves alone;
// Faulty for a broken header, a picture of more than mostPixels pixels or kWidestBmp columns
// (as readBmp) or a part
// outside the picture. Safe on any thread.
BmpPicture readBmpRegion(QIODevice& device, QRect region, QSize size, qint64 mostPixels);

}  // namespace zubrik
