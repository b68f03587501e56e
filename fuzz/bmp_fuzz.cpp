// SPDX-License-Identifier: MIT
// Any bytes to the BMP reader: it never crashes, never reads or writes out of bounds, never
// asks for a size before the header is good, and what it decodes comes at the size asked for.
#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/pictures/bmp_reader.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "the BMP reader broke its promise: %s\n", what);
        std::abort();
    }
}

// Small enough that the fuzzer's headers cannot make a run take long.
constexpr qint64 kMostPixels = 1'000'000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);  // for QImage::scaled, as in the program
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The last byte picks the size asked for: shrunk, enlarged, one way each, or natural.
    const int choice = size > 0 ? data[size - 1] % 5 : 0;
    QSize natural;
    QSize wanted;
    const zubrik::BmpPicture picture = zubrik::readBmp(
        buffer,
        [&](QSize n) {
            check(n.width() > 0 && n.height() > 0, "asked with an empty natural size");
            natural = n;
            switch (choice) {
                case 0:
                    wanted = n;
                    break;
                case 1:
                    wanted = QSize((n.width() + 6) / 7, (n.height() + 2) / 3);
                    break;
                case 2:
                    wanted = QSize(std::min(n.width() * 3, 300), 1);
                    break;
                case 3:
                    wanted = QSize(1, std::min(n.height() * 2, 300));
                    break;
                default:
                    wanted = QSize();
                    break;
            }
            return wanted;
        },
        kMostPixels);
    if (picture.verdict != zubrik::BmpVerdict::Decoded) {
        check(picture.image.isNull(), "a picture with a refusal");
        return 0;
    }
    check(natural.isValid() && picture.naturalSize == natural, "natural size not the one asked");
    check(qint64(natural.width()) * natural.height() <= kMostPixels, "past the pixel limit");
    const QSize expected = wanted.isValid() && !wanted.isEmpty() ? wanted : natural;
    check(picture.image.size() == expected, "not decoded at the size asked for");
    return 0;
}
