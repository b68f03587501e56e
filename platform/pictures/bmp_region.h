#pragma once

#include <QIODevice>
#include <QRect>

#include "platform/pictures/bmp_reader.h"

namespace zubrik {

// Reads the part `region` (clipped to the picture) of an uncompressed BMP at the start of the
// device, at `size` pixels for the whole of `region`: only the rows of the part are read, the
// columns outside it never kept. NotHandled for run-length files, which have no row to seek
// to, and for every kind readBmp leaves alone; Faulty for a broken header, a picture of more
// than mostPixels pixels (as readBmp) or a part outside the picture. Safe on any thread.
BmpPicture readBmpRegion(QIODevice& device, QRect region, QSize size, qint64 mostPixels);

}  // namespace zubrik
