// SPDX-License-Identifier: MIT
#pragma once

#include "platform/files/file_system.h"
#include "platform/pictures/picture_decoder.h"
#include "platform/user_interaction.h"

namespace zubrik {

// The three parts of the platform as one object, for tests and benchmarks that hand one
// variant (recording, failing on purpose, timed) to a window as its file system, its decoder
// and its user interaction at once.
class Platform : public virtual FileSystem,
                 public virtual PictureDecoder,
                 public virtual UserInteraction {};

}  // namespace zubrik
