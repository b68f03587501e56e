// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <QImage>
#include <QRect>

#include "platform/pictures/jpeg_coding.h"

namespace zubrik {

enum class JpegRegionVerdict {
    Decoded,
    NotHandled,  // a JPEG of a kind left to the whole decode (CMYK), or too large for libjpeg
    Faulty,      // not a JPEG libjpeg can decode
    TooLarge,    // its decode would need more memory than it may have
};

struct JpegRegion {
    JpegRegionVerdict verdict = JpegRegionVerdict::NotHandled;
    QSize storedSize;  // the frame's size, as stored (before any turn)
    QImage image;      // the part asked for, at 1/shrink, in stored orientation
    // The file ended before the picture's data did, and libjpeg made up what it needed to
    // decode: the rest is grey, or a progressive picture lacks detail. Known for the rows read
    // (a progressive picture is read whole); a file lacking only its end marker is whole,
    // unless it is arithmetic-coded.
    bool cutShort = false;
};

// Decodes only the part `stored` (stored coordinates, clipped to the frame) of the JPEG at
// the start of the device, with libjpeg's DCT scaling at 1/shrink (1, 2, 4 or 8): the columns
// outside it are never decoded, the rows above it skipped, the rows below it never read. The
// memory is a few rows of the frame's width, except for a progressive picture, whose
// coefficients libjpeg keeps whole: a decode that would lay out more than mostBytes in all
// for them is refused (TooLarge) before they are allocated. Safe on any thread.
JpegRegion decodeJpegRegion(QIODevice& device, QRect stored, int shrink,
                            qint64 mostBytes = kMostJpegCoefficientBytes);

}  // namespace zubrik
