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

int jpegScanCount(QIODevice& device, int enough) {
    ByteSource bytes(device);
    unsigned char byte = 0;
    if (!bytes.next(byte) || byte != kMarkerPrefix || !bytes.next(byte) || byte != kStartOfImage) {
        return 0;
    }
    int scans = 0;
    while (scans <= enough) {
        if (!bytes.skipPast(kMarkerPrefix)) return scans;
        do {  // any number of fill bytes may precede a marker
            if (!bytes.next(byte)) return scans;
        } while (byte == kMarkerPrefix);
        // 0xFF 0x00 is a coded 0xFF inside a scan, not a marker.
        if (byte == 0x00 || carriesNoSegment(byte)) continue;
        if (byte == kEndOfImage) return scans;
        unsigned char high = 0;
        unsigned char low = 0;
        if (!bytes.next(high) || !bytes.next(low)) return scans;
        const int length = (high << 8) | low;
        if (length < 2 || !bytes.skip(length - 2)) return scans;
        if (byte == kStartOfScan) ++scans;
    }
    return scans;
}

}  // namespace zubrik
