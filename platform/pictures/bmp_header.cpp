// SPDX-License-Identifier: MIT
#include "platform/pictures/bmp_header.h"

#include <QtEndian>

#include <bit>
#include <cstdlib>
#include <limits>

namespace zubrik {

namespace {

constexpr int kFileHeaderBytes = 14;
// Info header sizes: OS/2 1.x, Windows 3 (and OS/2 2.x cut to it), the two rare Adobe
// versions with masks inside, OS/2 2.x in full, Windows 4 and 5.
constexpr int kOs2V1 = 12;
constexpr int kWindowsV3 = 40;
constexpr int kWithRgbMasks = 52;
constexpr int kWithRgbaMasks = 56;
constexpr int kOs2V2 = 64;
constexpr int kWindowsV4 = 108;
constexpr int kWindowsV5 = 124;

constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

std::uint32_t u32(const char* at) { return qFromLittleEndian<quint32>(at); }
std::int32_t s32(const char* at) { return qFromLittleEndian<qint32>(at); }
std::uint16_t u16(const char* at) { return qFromLittleEndian<quint16>(at); }

BmpChannel channelOf(std::uint32_t mask) {
    if (mask == 0) return {};
    const int shift = std::countr_zero(mask);
    return {mask >> shift, shift};
}

bool readExactly(QIODevice& device, char* into, qint64 count) {
    return device.read(into, count) == count;
}

BmpHeaderVerdict readMasks(QIODevice& device, const char* inHeader, int headerSize,
                           std::uint32_t compression, BmpLayout& layout) {
    char masks[12];
    const char* from = inHeader;
    if (compression == kBitFields && headerSize == kWindowsV3) {  // they follow the header
        if (!readExactly(device, masks, sizeof masks)) return BmpHeaderVerdict::NotHandled;
        from = masks;
    }
    if (compression == kBitFields) {
        layout.red = channelOf(u32(from));
        layout.green = channelOf(u32(from + 4));
        layout.blue = channelOf(u32(from + 8));
        if (headerSize >= kWithRgbaMasks) layout.alpha = channelOf(u32(inHeader + 12));
    } else if (layout.bitsPerPixel == 16) {  // 5 bits each, the top bit unused
        layout.red = channelOf(0x7C00);
        layout.green = channelOf(0x03E0);
        layout.blue = channelOf(0x001F);
    } else {  // 32 bits: blue, green, red and an unused byte
        layout.red = channelOf(0x00FF0000);
        layout.green = channelOf(0x0000FF00);
        layout.blue = channelOf(0x000000FF);
    }
    return BmpHeaderVerdict::Understood;
}

}  // namespace

BmpHeaderVerdict readBmpHeader(QIODevice& device, BmpLayout& layout) {
    layout = BmpLayout{};
    char file[kFileHeaderBytes + 4];
    if (!readExactly(device, file, sizeof file) || file[0] != 'B' || file[1] != 'M') {
        return BmpHeaderVerdict::NotHandled;
    }
    const std::uint32_t pixelOffset = u32(file + 10);
    const std::uint32_t headerSize = u32(file + 14);
    if (headerSize != kOs2V1 && headerSize != kWindowsV3 && headerSize != kWithRgbMasks &&
        headerSize != kWithRgbaMasks && headerSize != kOs2V2 && headerSize != kWindowsV4 &&
        headerSize != kWindowsV5) {
        return BmpHeaderVerdict::NotHandled;
    }
    char header[kWindowsV5];
    const int rest = static_cast<int>(headerSize) - 4;
    if (!readExactly(device, header, rest)) return BmpHeaderVerdict::NotHandled;

    qint64 width = 0;
    qint64 height = 0;
    int planes = 0;
    std::uint32_t compression = kUncompressed;
    std::uint32_t coloursUsed = 0;
    if (headerSize == kOs2V1) {
        width = u16(header);
        height = u16(header + 2);
        planes = u16(header + 4);
        layout.bitsPerPixel = u16(header + 6);
    } else {
        width = s32(header);
        height = s32(header + 4);
        planes = u16(header + 8);
        layout.bitsPerPixel = u16(header + 10);
        compression = u32(header + 12);
        coloursUsed = u32(header + 28);
    }
    const int bits = layout.bitsPerPixel;
    if (planes != 1) return BmpHeaderVerdict::NotHandled;
    // OS/2 2.x numbers its own codes from 3 on (Huffman, RLE24): those stay with Qt.
    if (headerSize == kOs2V2 && compression > kRle4) return BmpHeaderVerdict::NotHandled;
    if (compression == kUncompressed &&
        (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 32)) {
        layout.storage = bits <= 8 ? BmpStorage::Indexed : BmpStorage::BitFields;
    } else if (compression == kUncompressed && bits == 24) {
        layout.storage = BmpStorage::Bgr24;
    } else if (compression == kRle8 && bits == 8) {
        layout.storage = BmpStorage::Rle8;
    } else if (compression == kRle4 && bits == 4) {
        layout.storage = BmpStorage::Rle4;
    } else if (compression == kBitFields && (bits == 16 || bits == 32)) {
        layout.storage = BmpStorage::BitFields;
    } else {
        return BmpHeaderVerdict::NotHandled;
    }
    const bool runLength = layout.storage == BmpStorage::Rle8 || layout.storage == BmpStorage::Rle4;

    // From here on the file is ours: what cannot be a picture is faulty, not Qt's to try, so
    // that a run-length file never reaches a decoder that leaves skipped pixels undefined.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
        return BmpHeaderVerdict::Faulty;
    }
    layout.topDown = height < 0;
    if (layout.topDown && runLength) return BmpHeaderVerdict::Faulty;  // not allowed
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(std::llabs(height));
    layout.rowBytes = (qint64(layout.width) * bits + 31) / 32 * 4;

    if (layout.storage == BmpStorage::BitFields) {
        if (readMasks(device, header + 36, static_cast<int>(headerSize), compression, layout) !=
            BmpHeaderVerdict::Understood) {
            return BmpHeaderVerdict::Faulty;
        }
    }
    const qint64 tableAt = device.pos();
    qint64 tableEnd = tableAt;
    if (bits <= 8) {
        const int entryBytes = headerSize == kOs2V1 ? 3 : 4;
        qint64 count = coloursUsed != 0 ? coloursUsed : qint64(1) << bits;
        // OS/2 1.x has no count: a short table ends where the pixels start.
        if (headerSize == kOs2V1 && pixelOffset > tableAt) {
            count = std::min(count, (qint64(pixelOffset) - tableAt) / entryBytes);
        }
        // Entries past what the pixels can index are never looked at.
        count = std::min(count, qint64(1) << bits);
        layout.colours.fill(qRgb(0, 0, 0));
        char entry[4];
        for (qint64 i = 0; i < count; ++i) {
            if (!readExactly(device, entry, entryBytes)) return BmpHeaderVerdict::Faulty;
            layout.colours[i] =
                qRgb(static_cast<unsigned char>(entry[2]), static_cast<unsigned char>(entry[1]),
                     static_cast<unsigned char>(entry[0]));
        }
        tableEnd = device.pos();
    }
    // The offset is often wrong in old files; one pointing back into the headers is ignored.
    layout.pixelsAt = pixelOffset >= tableEnd ? qint64(pixelOffset) : tableEnd;
    return BmpHeaderVerdict::Understood;
}

}  // namespace zubrik
