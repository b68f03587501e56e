// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QString>

#include "bench/photo_pixels.h"

namespace zubrik::bench {

// Writes the picture through libjpeg one row at a time (libjpeg's defaults: 4:2:0, integer
// DCT), so even a 100-megapixel file needs only a row of memory; a progressive one (libjpeg's
// standard script) needs all of its coefficients while it is written. False when it cannot.
bool writeJpeg(const QString& path, const PhotoPixels& pixels, int quality,
               bool progressive = false);

// The reference for the preview: libjpeg decoding the file at scale_num / scale_denom = 1/8 with
// djpeg's defaults (RGB out, DCT method JDCT_DEFAULT, fancy upsampling), rows discarded as
// djpeg's -outfile /dev/null would. Returns the decoded size, empty on failure.
QSize decodeJpegScaled(const QString& path, unsigned denominator);

// A folder of IMG_0000.jpg, IMG_0001.jpg and on, each a hard link to the one photo, so that a
// folder of many takes the room of one. False when it cannot be made.
bool makeFolderOfLinks(const QString& picture, const QString& folder, int files);

}  // namespace zubrik::bench
