#pragma once

#include <QString>

#include "bench/photo_pixels.h"

namespace zubrik::bench {

// Writes the picture as a single-frame GIF (Qt reads GIF but cannot write it): a 6 x 6 x 6
// colour cube, and LZW data of literal 9-bit codes with a clear code before the table would
// need wider ones. Every pixel still goes through the reader's full LZW decoding.
bool writeGif(const QString& path, const PhotoPixels& pixels);

}  // namespace zubrik::bench
