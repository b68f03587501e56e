// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include "platform/pictures/picture_facts.h"

namespace Exiv2 {
class ExifData;
}

namespace zubrik {

// Fills in what an EXIF block (from its TIFF header on) tells of the shot: date, camera, lens,
// exposure. A fact that is missing, of the wrong type or out of reason stays unknown; a block
// Exiv2 cannot parse leaves every one unknown. Never throws; any thread, any number at once.
void readExifFacts(const QByteArray& tiff, PictureFacts& facts);

// The same from what Exiv2 has read of a file (a RAW's own EXIF).
void readExifFacts(const Exiv2::ExifData& data, PictureFacts& facts);

}  // namespace zubrik
