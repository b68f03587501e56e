// SPDX-License-Identifier: MIT
#include "platform/pictures/jpeg_coding.h"

#include <algorithm>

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

int bigEndian16(const char* at) {
    return (static_cast<unsigned char>(at[0]) << 8) | static_cast<unsigned char>(at[1]);
}

// The frame header after its marker: precision, height, width, and three bytes a component
// (its id, its sampling factors, its table). What it does not hold is left unknown.
void readFrameHeader(QIODevice& device, JpegFrame& frame) {
    char head[8];
    if (device.read(head, sizeof head) != qint64(sizeof head)) return;
    const int components = static_cast<unsigned char>(head[7]);
    if (components < 1 || components > int(frame.sampling.size())) return;
    for (int i = 0; i < components; ++i) {
        char component[3];
        if (device.read(component, 3) != 3) return;
        const int factors = static_cast<unsigned char>(component[1]);
        const JpegFrame::Sampling sampling{factors >> 4, factors & 0x0F};
        if (sampling.across < 1 || sampling.across > 4 || sampling.down < 1 || sampling.down > 4) {
            return;
        }
        frame.sampling[std::size_t(i)] = sampling;
    }
    frame.components = components;
    frame.size = QSize(bigEndian16(head + 5), bigEndian16(head + 3));
}

}  // namespace

JpegFrame jpegFrame(QIODevice& device) {
    char byte = 0;
    constexpr int kMostSegments = 256;  // a real file reaches its frame within a few
    for (int segment = 0; segment < kMostSegments; ++segment) {
        if (!device.getChar(&byte) || static_cast<unsigned char>(byte) != 0xFF) {
            return {};
        }
        do {  // any number of fill bytes may precede a marker
            if (!device.getChar(&byte)) return {};
        } while (static_cast<unsigned char>(byte) == 0xFF);
        const auto marker = static_cast<unsigned char>(byte);
        if (startsFrame(marker)) {
            JpegFrame frame;
            // Baseline, extended sequential, and their arithmetic-coded twin.
            frame.coding = marker == 0xC0 || marker == 0xC1 || marker == 0xC9
                               ? JpegCoding::Sequential
                               : JpegCoding::Progressive;
            readFrameHeader(device, frame);
            return frame;
        }
        if (marker == 0xD9 || marker == 0xDA) return {};  // no frame before
        if (standsAlone(marker)) continue;
        char length[2];
        if (device.read(length, 2) != 2) return {};
        const int size = bigEndian16(length);
        if (size < 2 || !device.seek(device.pos() + size - 2)) return {};
    }
    return {};
}

qint64 wholeCoefficientBytes(const JpegFrame& frame) {
    if (frame.coding == JpegCoding::Sequential) return 0;
    if (frame.coding != JpegCoding::Progressive || frame.size.isEmpty() || frame.components < 1 ||
        frame.components > int(frame.sampling.size())) {
        return -1;
    }
    int mostAcross = 1;
    int mostDown = 1;
    for (int i = 0; i < frame.components; ++i) {
        mostAcross = std::max(mostAcross, frame.sampling[std::size_t(i)].across);
        mostDown = std::max(mostDown, frame.sampling[std::size_t(i)].down);
    }
    constexpr qint64 kBlockBytes = qint64{64} * 2;  // 64 coefficients of 16 bits
    const auto divideUp = [](qint64 a, qint64 b) { return (a + b - 1) / b; };
    qint64 bytes = 0;
    for (int i = 0; i < frame.components; ++i) {
        const JpegFrame::Sampling s = frame.sampling[std::size_t(i)];
        const qint64 across =
            divideUp(qint64(frame.size.width()) * s.across, qint64{mostAcross} * 8);
        const qint64 down = divideUp(qint64(frame.size.height()) * s.down, qint64{mostDown} * 8);
        bytes +=
            divideUp(across, s.across) * s.across * divideUp(down, s.down) * s.down * kBlockBytes;
    }
    return bytes;
}

}  // namespace zubrik
