// SPDX-License-Identifier: MIT
#include "tests/support/gif_bytes.h"

namespace zubrik::test {

namespace {

// Builds a GIF in memory in file order: header, colour table, one image descriptor, then the
// pixels as 9-bit codes. The codes are packed into a buffer of their own first, since each data
// block must start with its length. Two-byte numbers go low byte first.
void putLittle16(QByteArray& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

QByteArray gifBytes(int width, int height, const std::function<QRgb(int index)>& colour,
                    const std::function<int(int x, int y)>& pixel, QSize header) {
    // A header of 0 by 0 counts as given: QSize is invalid only with a negative side.
    const QSize claimed = header.isValid() ? header : QSize(width, height);
    QByteArray out("GIF89a");
    putLittle16(out, claimed.width());
    putLittle16(out, claimed.height());
    out += static_cast<char>(0xF7);  // a global table of 256 colours
    out += '\0';
    out += '\0';
    for (int i = 0; i < 256; ++i) {
        const QRgb rgb = colour(i);
        out += static_cast<char>(qRed(rgb));
        out += static_cast<char>(qGreen(rgb));
        out += static_cast<char>(qBlue(rgb));
    }
    out += ',';
    putLittle16(out, 0);
    putLittle16(out, 0);
    putLittle16(out, claimed.width());
    putLittle16(out, claimed.height());
    out += '\0';
    out += static_cast<char>(8);  // minimum code size

    QByteArray data;
    unsigned bits = 0;
    int bitCount = 0;
    const auto code = [&](unsigned value) {
        // At most 7 bits are left over here, so 16 are held at once.
        bits |= value << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    constexpr unsigned kClear = 256;
    constexpr unsigned kEnd = 257;
    int sinceClear = 0;
    code(kClear);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // After a clear, 250 literals add 249 table entries, 258 to 506, so codes stay 9 bits
            // wide.
            if (sinceClear == 250) {
                code(kClear);
                sinceClear = 0;
            }
            code(static_cast<unsigned>(pixel(x, y) & 0xFF));
            ++sinceClear;
        }
    }
    code(kEnd);
    if (bitCount > 0) data += static_cast<char>(bits & 0xFF);
    // A block's length is one byte: 600 bytes become blocks of 255, 255 and 90.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    out += '\0';
    out += ';';
    return out;
}

}  // namespace zubrik::test
