#pragma once

#include "platform/files/file_system.h"
#include "platform/pictures/picture_decoder.h"
#include "platform/user_interaction.h"

namespace zubrik {

// Every operation the windows need from the system, split by concern so that a part can take
// only what it needs. Windows receive it by reference, so a test can hand them a variant that
// records messages and the end, or fails on purpose.
class Platform : public virtual FileSystem,
                 public virtual PictureDecoder,
                 public virtual UserInteraction {};

}  // namespace zubrik
