// SPDX-License-Identifier: MIT
// Any bytes to the DC-scan reader of large progressive JPEGs: it never crashes, never reads or
// writes out of bounds and never hangs, whatever the markers, tables and scans say; what it
// cannot read comes back as a null picture.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/pictures/jpeg_dc_preview.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A 476-byte file may claim 65,000 x 33,000 pixels; the reader's parsing is what is
    // looked at here, not how long a picture that large takes.
    constexpr qint64 kMostPixels = qint64{16000} * 16000;
    const QImage picture = zubrik::jpegDcPreview(buffer, kMostPixels);
    if (!picture.isNull() && (picture.width() <= 0 || picture.height() <= 0)) {
        std::fprintf(stderr, "a picture without a size\n");
        std::abort();
    }
    return 0;
}
