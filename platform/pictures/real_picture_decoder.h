// SPDX-License-Identifier: MIT
#pragma once

#include "platform/pictures/picture_decoder.h"

namespace zubrik {

// Qt's readers, with the BMP reader and the JPEG bounds of this program in front of them.
// Holds nothing, so any number of threads may decode at once.
class RealPictureDecoder : public virtual PictureDecoder {
public:
    LoadedPicture loadPicture(const FileName& path, const DecodeSizeFor& sizeFor) override;
    LoadedPicture loadRegion(const FileName& path, QRect region, QSize size) override;
    FileIdentity pictureIdentity(const FileName& path) override;
    PictureFacts readFacts(const FileName& path) override;
    Thumbnail loadThumbnail(const FileName& path, const DecodeSizeFor& sizeFor) override;
};

// The one decoding allocation limit, and how large buffers are kept, set once at start-up.
void setPictureAllocationLimit();

}  // namespace zubrik
