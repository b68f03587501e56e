// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>

#include <functional>

namespace zubrik {

enum class BmpVerdict {
    Decoded,
    NotHandled,  // not a BMP, or a kind left to Qt's reader; nothing was decoded
    Faulty,      // a BMP of a kind read here that does not describe a picture
};

struct BmpPicture {
    BmpVerdict verdict = BmpVerdict::NotHandled;
    QSize naturalSize;
    QImage image;
    bool cutShort = false;  // the file ended before its pixels did
};

// The most pixels and columns a BMP may have to be read here. Its rows stream through, so the
// memory grows with its width alone (about 100 bytes a column: 26 MB at the widest), the time
// with its pixels: a 23170 x 23170 run-length one (2^29 pixels, the most) took 0.8 s to
// preview on a loaded machine, a 12000 x 12000 one 0.2 s and 17 MB. A header claiming more
// is faulty, whatever the file holds.
constexpr qint64 kMostBmpPixels = qint64{1} << 29;
constexpr int kWidestBmp = 1 << 18;

// Reads a BMP from the start of the device straight at the size sizeFor asks for (natural
// size if it gives no usable size), streaming the rows through an area filter with no buffer
// for the whole picture: uncompressed 1, 4, 8, 16, 24 and 32 bits, bit fields, bottom-up and
// top-down. Run-length coded files are decoded here too, every code bounds-checked; pixels
// they skip are transparent. sizeFor is called only once the header is known to be good, and
// not for a picture of more than mostPixels pixels or kWidestBmp columns, which is faulty; so
// is one asked for at more than mostPixelsMade pixels (0: no bound). Safe on any thread.
BmpPicture readBmp(QIODevice& device, const std::function<QSize(QSize)>& sizeFor, qint64 mostPixels,
                   qint64 mostPixelsMade = 0);

}  // namespace zubrik
