// SPDX-License-Identifier: MIT
#include "platform/pictures/jpeg_scan_count.h"

#include "platform/pictures/byte_source.h"

namespace zubrik {

namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;

// Markers without a length field: the restart markers and TEM; libjpeg passes over them.
bool carriesNoSegment(unsigned char marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

}  // namespace

int jpegScanCount(QIODevice& device, int enough) { return walkJpeg(device, enough).scans; }

JpegWalk walkJpeg(QIODevice& device, int enough) {
    ByteSource bytes(device);
    unsigned char byte = 0;
    JpegWalk walk;
    if (!bytes.next(byte) || byte != kMarkerPrefix || !bytes.next(byte) || byte != kStartOfImage) {
        return walk;
    }
    int& scans = walk.scans;
    while (scans <= enough) {
        if (!bytes.skipPast(kMarkerPrefix)) return walk;
        do {  // any number of fill bytes may precede a marker
            if (!bytes.next(byte)) return walk;
        } while (byte == kMarkerPrefix);
        // 0xFF 0x00 is a coded 0xFF inside a scan, not a marker.
        if (byte == 0x00 || carriesNoSegment(byte)) continue;
        if (byte == kEndOfImage) {
            walk.endMarkerFound = true;
            return walk;
        }
        unsigned char high = 0;
        unsigned char low = 0;
        if (!bytes.next(high) || !bytes.next(low)) return walk;
        const int length = (high << 8) | low;
        if (length < 2 || !bytes.skip(length - 2)) return walk;
        if (byte == kStartOfScan) ++scans;
    }
    return walk;
}

}  // namespace zubrik
