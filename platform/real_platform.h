#pragma once

#include "platform/files/real_file_system.h"
#include "platform/pictures/real_picture_decoder.h"
#include "platform/platform.h"
#include "platform/real_user_interaction.h"

namespace zubrik {

// The three real parts as one platform, for the windows that still take it whole.
class RealPlatform : public Platform,
                     public RealFileSystem,
                     public RealPictureDecoder,
                     public RealUserInteraction {};

}  // namespace zubrik
