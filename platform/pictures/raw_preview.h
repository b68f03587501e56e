// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFile>
#include <QSize>

#include "platform/error_number.h"
#include "platform/file_name.h"
#include "platform/pictures/picture_facts.h"
#include "platform/pictures/raw_file_bytes.h"

namespace zubrik {

// What a camera's RAW file shows without developing it: the largest JPEG preview the camera
// embedded in it, and what its own EXIF tells.
struct RawPreview {
    // The preview, with the RAW's orientation written into it: decoded as any JPEG, it comes
    // out upright. Empty when the file holds no preview that is whole and fits.
    QByteArray jpeg;
    QSize storedSize;       // the preview's frame, before it is turned
    bool sideways = false;  // turned a quarter: the picture shown is storedSize transposed
    PictureFacts facts;     // the shot's facts from the RAW's EXIF; nothing of the file system
};

// The most bytes a preview may have: no camera's comes near, and a length in a hostile file
// costs no more than this.
constexpr qint64 kMostRawPreviewBytes = qint64{256} * 1024 * 1024;

// Reads a RAW file held in memory: its EXIF, and its embedded JPEG previews, of which the
// largest whose bytes lie wholly in the file, start as a JPEG and whose frame would decode
// whole within mostPixels. Exiv2 finds them: in the IFDs and SubIFDs of the TIFF-based
// formats (CR2, NEF, ARW, DNG, ORF, RW2, PEF, SRW) and their maker notes, in RAF's header and
// in CR3's preview boxes. Never throws; any thread, any number at once.
RawPreview readRawPreview(const uchar* data, qint64 size, qint64 mostPixels);

struct RawFile {
    ErrorNumber error = ErrorNumber::Success;
    RawPreview preview;
};

// The same from a file opened for reading, read as readRawFileBytes reads it: never mapped,
// its raw data left unread.
RawFile readRawPreview(QFile& file, qint64 mostPixels);

// Opens a regular file as the decoder does and reads it as above.
RawFile readRawFile(const FileName& path, qint64 mostPixels);

}  // namespace zubrik
