// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>

namespace zubrik {

// Whether the GIF at the device's current position holds the whole of its first frame, the
// one the preview shows: its blocks are walked, not decoded, to the end of that frame's data.
// Qt's reader shows a frame cut short without a word. A file that ends before it or in it is
// cut short; one that lacks only what follows (the trailer, later frames) is not. The device
// is left moved on.
bool gifFirstFrameCutShort(QIODevice& device);

}  // namespace zubrik
