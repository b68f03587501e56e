// SPDX-License-Identifier: MIT
#include "tests/support/bmp_bytes.h"

#include <QtEndian>

namespace zubrik::test {

namespace {

// Builds a BMP in memory, gathering the info header, masks and colour table in separate buffers
// first, because the file header in front of them needs their total size. Numbers go out
// little-endian on any host. Pixels are copied as given, without a check against the width, height
// or depth.
void put32(QByteArray& out, std::uint32_t value) {
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, std::uint16_t value) {
    char bytes[2];
    qToLittleEndian<quint16>(value, bytes);
    out.append(bytes, 2);
}

}  // namespace

QByteArray bmpBytes(const BmpParts& parts) {
    QByteArray info;
    put32(info, static_cast<std::uint32_t>(parts.infoHeaderSize));
    put32(info, static_cast<std::uint32_t>(parts.width));
    put32(info, static_cast<std::uint32_t>(parts.height));
    put16(info, 1);
    put16(info, static_cast<std::uint16_t>(parts.bitsPerPixel));
    put32(info, parts.compression);
    put32(info, static_cast<std::uint32_t>(parts.pixels.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, static_cast<std::uint32_t>(parts.colours.size()));
    put32(info, 0);
    QByteArray masks;
    for (const std::uint32_t mask : parts.masks) put32(masks, mask);
    // Past 40 bytes the masks are part of the header: at 108, three masks take 12 bytes and are
    // zero-padded to 68.
    if (parts.infoHeaderSize > 40) {
        masks = masks.leftJustified(parts.infoHeaderSize - 40, '\0', true);
        info.append(masks);
        masks.clear();
    }
    QByteArray table;
    for (const QRgb colour : parts.colours) put32(table, colour & 0xFFFFFF);

    // The file header takes 14 bytes, so without masks or table the pixels start at 14 + 40 = 54.
    const int offset = 14 + info.size() + masks.size() + table.size();
    QByteArray out("BM");
    put32(out, static_cast<std::uint32_t>(offset + parts.pixels.size()));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(offset));
    return out + info + masks + table + parts.pixels;
}

}  // namespace zubrik::test
