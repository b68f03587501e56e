// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "bench/photo_pixels.h"

namespace zubrik::bench {

// Writes the picture as a single-frame GIF in a 6 x 6 x 6 colour cube, encoded by the tests'
// GIF maker (Qt reads GIF but cannot write it). Every pixel still goes through the reader's
// full LZW decoding.
bool writeGif(const QString& path, const PhotoPixels& pixels);

}  // namespace zubrik::bench
