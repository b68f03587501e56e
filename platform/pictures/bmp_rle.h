// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>

#include <cstdint>
#include <functional>

#include "platform/pictures/bmp_header.h"

namespace zubrik {

// Decodes the run-length codes of an RLE4 or RLE8 file from the device's position, handing
// on every row once, bottom row first, as layout.width pixels of blue, green, red and alpha
// bytes (premultiplied). Every code is checked against the picture's bounds; a run past the
// edge is cut, and the pixels the codes skip (delta, early end of line or of picture, data
// that ends) are transparent. True when the data ended before the codes had ended the
// picture (by its end code or by ending its last line): the file was cut short.
bool decodeRle(QIODevice& device, const BmpLayout& layout,
               const std::function<void(const std::uint32_t* row)>& takeRow);

}  // namespace zubrik
