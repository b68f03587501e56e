// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <QRgb>

#include <array>
#include <cstdint>

namespace zubrik {

// How a BMP file stores its pixels, as far as our reader needs to know it.
enum class BmpStorage {
    Indexed,    // 1, 4 or 8 bits a pixel into the colour table
    Rle8,       // run-length coded indices, 8 bits
    Rle4,       // run-length coded indices, 4 bits
    Bgr24,      // three bytes a pixel, blue first
    BitFields,  // 16 or 32 bits a pixel, channels cut out by masks
};

// One channel of a bit-field pixel: its mask shifted down, and how far.
struct BmpChannel {
    std::uint32_t mask = 0;  // already shifted down; 0 for a channel that is not there
    int shift = 0;
};

struct BmpLayout {
    int width = 0;
    int height = 0;  // always positive; topDown says which way the rows run
    bool topDown = false;
    int bitsPerPixel = 0;
    BmpStorage storage = BmpStorage::Indexed;
    BmpChannel red, green, blue, alpha;  // BitFields only; alpha.mask 0: opaque
    // Indexed and RLE: the file's colours, the rest of the 256 opaque black, so that no index
    // a file can hold points outside the table.
    std::array<QRgb, 256> colours{};
    qint64 pixelsAt = 0;  // where the first stored row (or the RLE codes) starts
    qint64 rowBytes = 0;  // a stored row with its padding to four bytes (not for RLE)
};

enum class BmpHeaderVerdict {
    Understood,
    NotHandled,  // not a BMP, or a kind we leave to Qt's reader
    Faulty,      // a BMP we would decode, but its header cannot describe a picture
};

// Reads the headers and the colour table from the start of the device.
BmpHeaderVerdict readBmpHeader(QIODevice& device, BmpLayout& layout);

}  // namespace zubrik
