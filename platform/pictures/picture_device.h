// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <QRect>
#include <QSize>

#include "platform/pictures/picture_decoder.h"

namespace zubrik {

// The decoder's work on a device open for reading, a picture from its start: a file, or the
// preview a RAW file embeds, held in memory. As PictureDecoder's loadPicture and loadRegion.
LoadedPicture decodePicture(QIODevice& device, const DecodeSizeFor& sizeFor);
LoadedPicture decodeRegion(QIODevice& device, QRect region, QSize size);

}  // namespace zubrik
