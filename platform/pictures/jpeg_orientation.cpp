// SPDX-License-Identifier: MIT
#include "platform/pictures/jpeg_orientation.h"

namespace zubrik {

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kApp1 = 0xE1;

unsigned char at(const QByteArray& bytes, qsizetype index) {
    return static_cast<unsigned char>(bytes[index]);
}

// Markers without a length: the start and end of the picture, the restarts, TEM.
bool standsAlone(unsigned char marker) {
    return marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

// APP1 "Exif\0\0", a big-endian TIFF header and one IFD with one entry: Orientation, a SHORT.
QByteArray orientationSegment(int orientation) {
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    tiff.append("\0\x01", 2);                    // one entry
    tiff.append("\x01\x12\0\x03\0\0\0\x01", 8);  // Orientation, SHORT, count 1
    tiff.append(char(0)).append(char(orientation)).append("\0\0", 2);
    tiff.append("\0\0\0\0", 4);  // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const auto length = static_cast<int>(payload.size() + 2);
    QByteArray segment;
    segment.append(char(kMarker)).append(char(kApp1));
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    return segment + payload;
}

bool isExifSegment(const QByteArray& jpeg, qsizetype start, qsizetype length) {
    static const QByteArray kExif("Exif\0\0", 6);
    return length >= 2 + kExif.size() && jpeg.mid(start + 4, kExif.size()) == kExif;
}

}  // namespace

QByteArray jpegWithOrientation(const QByteArray& jpeg, int orientation) {
    if (orientation < 1 || orientation > 8 || jpeg.size() < 4 || at(jpeg, 0) != kMarker ||
        at(jpeg, 1) != 0xD8) {
        return jpeg;
    }
    QByteArray out = jpeg.left(2) + orientationSegment(orientation);
    qsizetype next = 2;
    // Every segment up to the first scan is copied but the EXIF ones; from the first marker
    // that is not a segment of a known length on, the rest goes as it is, for the decoder to
    // judge.
    while (next + 4 <= jpeg.size() && at(jpeg, next) == kMarker) {
        const unsigned char marker = at(jpeg, next + 1);
        if (marker == kMarker || standsAlone(marker) || marker == 0xDA) break;
        const qsizetype length = (qsizetype(at(jpeg, next + 2)) << 8) | at(jpeg, next + 3);
        if (length < 2 || next + 2 + length > jpeg.size()) break;
        if (marker != kApp1 || !isExifSegment(jpeg, next, length)) {
            out.append(jpeg.constData() + next, 2 + length);
        }
        next += 2 + length;
    }
    out.append(jpeg.constData() + next, jpeg.size() - next);
    return out;
}

}  // namespace zubrik
