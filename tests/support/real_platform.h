// SPDX-License-Identifier: MIT
#pragma once

#include "platform/files/real_file_system.h"
#include "platform/pictures/real_picture_decoder.h"
#include "platform/real_user_interaction.h"
#include "tests/support/platform.h"

namespace zubrik {

// The three real parts as one platform.
class RealPlatform : public Platform,
                     public RealFileSystem,
                     public RealPictureDecoder,
                     public RealUserInteraction {};

}  // namespace zubrik
