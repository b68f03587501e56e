// SPDX-License-Identifier: MIT
// Finding the EXIF block in a JPEG without reading the picture data.
#include "platform/pictures/jpeg_exif_segment.h"

namespace zubrik {

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kApp1 = 0xE1;
// Cameras put EXIF first, after at most an APP0; files with a few ICC or MPF segments ahead
// of it still come well under this. A file of thousands of tiny segments is not a photo.
constexpr int kMostSegments = 256;
// Padding may run before a marker code; more than this is not a JPEG anyone made.
constexpr int kMostFillBytes = 64;

bool readByte(QIODevice& device, unsigned char& byte) {
    char c = 0;
    if (!device.getChar(&c)) return false;
    byte = static_cast<unsigned char>(c);
    return true;
}

// Markers without a length: the restart markers and TEM.
bool standsAlone(unsigned char code) { return code == 0x01 || (code >= 0xD0 && code <= 0xD7); }

}  // namespace

QByteArray jpegExifSegment(QIODevice& device) {
    if (!device.seek(0)) return {};
    unsigned char first = 0;
    unsigned char second = 0;
    if (!readByte(device, first) || !readByte(device, second) || first != kMarker ||
        second != kStartOfImage) {
        return {};
    }
    for (int segment = 0; segment < kMostSegments; ++segment) {
        unsigned char byte = 0;
        if (!readByte(device, byte) || byte != kMarker) return {};
        unsigned char code = kMarker;
        for (int fill = 0; code == kMarker && fill < kMostFillBytes; ++fill) {
            if (!readByte(device, code)) return {};
        }
        if (code == kMarker || code == kEndOfImage || code == kStartOfScan) return {};
        if (standsAlone(code)) continue;
        unsigned char high = 0;
        unsigned char low = 0;
        if (!readByte(device, high) || !readByte(device, low)) return {};
        const int length = (high << 8 | low) - 2;  // the length counts its own two bytes
        if (length < 0) return {};
        static constexpr char kExifName[] = {'E', 'x', 'i', 'f', '\0'};
        constexpr int kExifHeader = 6;  // the name, then a padding byte
        if (code == kApp1 && length > kExifHeader) {
            const QByteArray payload = device.read(length);
            if (payload.size() != length) return {};
            if (payload.startsWith(QByteArray(kExifName, sizeof kExifName))) {
                return payload.mid(kExifHeader);
            }
            continue;  // an XMP packet, also APP1
        }
        if (!device.seek(device.pos() + length) || device.atEnd()) return {};
    }
    return {};
}

}  // namespace zubrik
