// SPDX-License-Identifier: MIT
#include "platform/pictures/gif_first_frame.h"

#include <cstring>

#include "platform/pictures/byte_source.h"

namespace zubrik {

namespace {

constexpr unsigned char kExtension = 0x21;
constexpr unsigned char kImage = 0x2C;

// The colour table a packed byte announces, in bytes.
qint64 colourTableBytes(unsigned char packed) {
    return (packed & 0x80) != 0 ? 3 * (qint64{2} << (packed & 0x07)) : 0;
}

// Skips data sub-blocks up to and past their terminator; false if the data ends first.
bool skipSubBlocks(ByteSource& bytes) {
    unsigned char size = 0;
    for (;;) {
        if (!bytes.next(size)) return false;
        if (size == 0) return true;
        if (!bytes.skip(size)) return false;
    }
}

}  // namespace

bool gifFirstFrameCutShort(QIODevice& device) {
    ByteSource bytes(device);
    char signature[6];
    for (char& c : signature) {
        unsigned char byte = 0;
        if (!bytes.next(byte)) return false;  // too short to be taken for a GIF at all
        c = char(byte);
    }
    if (std::memcmp(signature, "GIF", 3) != 0) return false;
    unsigned char packed = 0;
    // The screen descriptor: the sizes, the packed byte, the background and the aspect.
    if (!bytes.skip(4) || !bytes.next(packed) || !bytes.skip(2) ||
        !bytes.skip(colourTableBytes(packed))) {
        return true;
    }
    for (;;) {
        unsigned char block = 0;
        if (!bytes.next(block)) return true;
        if (block == kExtension) {
            unsigned char label = 0;
            if (!bytes.next(label) || !skipSubBlocks(bytes)) return true;
        } else if (block == kImage) {
            // The image descriptor: place and size, then the packed byte; then the least
            // code size of its data.
            unsigned char imagePacked = 0;
            unsigned char codeSize = 0;
            if (!bytes.skip(8) || !bytes.next(imagePacked) ||
                !bytes.skip(colourTableBytes(imagePacked)) || !bytes.next(codeSize)) {
                return true;
            }
            return !skipSubBlocks(bytes);
        } else {
            return false;  // the trailer, or a block Qt's reader deals with as it may
        }
    }
}

}  // namespace zubrik
