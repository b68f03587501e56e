// SPDX-License-Identifier: MIT
#include "platform/pictures/jpeg_coding.h"

namespace zubrik {

namespace {

// Markers without a length field: the start and end of the picture and the restart markers.
bool standsAlone(unsigned char marker) {
    return marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

// The start-of-frame markers, C0 to CF but for C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic conditioning).
bool startsFrame(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

JpegCoding jpegCoding(QIODevice& device) {
    char byte = 0;
    constexpr int kMostSegments = 256;  // a real file reaches its frame within a few
    for (int segment = 0; segment < kMostSegments; ++segment) {
        if (!device.getChar(&byte) || static_cast<unsigned char>(byte) != 0xFF) {
            return JpegCoding::Unknown;
        }
        do {  // any number of fill bytes may precede a marker
            if (!device.getChar(&byte)) return JpegCoding::Unknown;
        } while (static_cast<unsigned char>(byte) == 0xFF);
        const auto marker = static_cast<unsigned char>(byte);
        if (startsFrame(marker)) {
            // Baseline, extended sequential, and their arithmetic-coded twin.
            return marker == 0xC0 || marker == 0xC1 || marker == 0xC9 ? JpegCoding::Sequential
                                                                      : JpegCoding::Progressive;
        }
        if (marker == 0xD9 || marker == 0xDA) return JpegCoding::Unknown;  // no frame before
        if (standsAlone(marker)) continue;
        char length[2];
        if (device.read(length, 2) != 2) return JpegCoding::Unknown;
        const int size =
            (static_cast<unsigned char>(length[0]) << 8) | static_cast<unsigned char>(length[1]);
        if (size < 2 || !device.seek(device.pos() + size - 2)) return JpegCoding::Unknown;
    }
    return JpegCoding::Unknown;
}

}  // namespace zubrik
