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

// Reads a BMP from the start of the device straight at the size sizeFor asks for (natural
// size if it gives no usable size), streaming the rows through an area filter with no buffer
// for the whole picture: uncompressed 1, 4, 8, 16, 24 and 32 bits, bit fields, bottom-up and
// top-down. Run-length coded files are decoded here too, every code bounds-checked; pixels
// they skip are transparent. sizeFor is called only once the header is known to be good, and
// not for a picture of more than mostPixels pixels, which is faulty. Safe on any thread.
BmpPicture readBmp(QIODevice& device, const std::function<QSize(QSize)>& sizeFor,
                   qint64 mostPixels);

}  // namespace zubrik
