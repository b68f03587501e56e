// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QIODevice>

namespace zubrik {

// The EXIF block of a JPEG, from the TIFF header on (the APP1 segment after "Exif\0\0"), read
// from the start of the device. Empty when the device holds no JPEG or the JPEG has no EXIF
// before its first scan. Reads only the segments' headers and that one segment: at most a few
// dozen small reads and 64 KB, however large the file or whatever its lengths say.
QByteArray jpegExifSegment(QIODevice& device);

}  // namespace zubrik
