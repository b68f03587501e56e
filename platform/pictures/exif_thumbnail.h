// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include "platform/pictures/picture_decoder.h"

namespace zubrik {

// The bytes of the JPEG a camera keeps as the file's thumbnail in an EXIF block (from its TIFF
// header on): what IFD1's JPEGInterchangeFormat and its length point at. Empty when the block
// has no IFD1, the offsets pass the block's end, or the bytes are no JPEG start.
QByteArray exifThumbnailJpeg(const QByteArray& tiff);

// Reads what the head of a JPEG file holds (the bytes from its start, a few dozen kilobytes):
// the EXIF thumbnail turned upright as the picture is, cut to the picture's own proportions
// (a camera may letterbox it) and enlarged to sizeFor(natural size of the whole picture), and
// the facts the head tells. The picture is InvalidPicture when the head holds no thumbnail
// that decodes whole or does not reach the whole picture's frame; `wantsMore` then says
// whether a longer head might hold them.
struct ThumbnailFromHead {
    Thumbnail thumbnail;
    bool wantsMore = false;
};
ThumbnailFromHead thumbnailFromHead(const QByteArray& head, const DecodeSizeFor& sizeFor);

}  // namespace zubrik
