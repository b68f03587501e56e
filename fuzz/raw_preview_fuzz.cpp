// SPDX-License-Identifier: MIT
// Any bytes as a camera's RAW file to the preview finder: it never crashes, leaks or hangs,
// whatever the IFDs, boxes and lengths say, and a preview it gives is a JPEG that was in the
// file, of a frame within the bound asked for, which the decoder then takes as any JPEG.
#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/pictures/picture_device.h"
#include "platform/pictures/raw_preview.h"

namespace {

// Small enough that a frame claiming more is passed over, as one past the limit is.
constexpr qint64 kMostPixels = 4'000'000;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "the preview finder broke its promise: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zubrik::RawPreview raw = zubrik::readRawPreview(data, qint64(size), kMostPixels);
    check(raw.jpeg.isEmpty() == raw.storedSize.isEmpty(), "a preview without a size, or none");
    if (raw.jpeg.isEmpty()) return 0;
    check(raw.jpeg.startsWith("\xFF\xD8"), "a preview that is no JPEG");
    // The orientation's block is all that may be added to what the file held.
    check(raw.jpeg.size() <= qint64(size) + 64, "a preview larger than the file");
    check(qint64(raw.storedSize.width()) * raw.storedSize.height() <= kMostPixels,
          "a preview past the bound");
    QBuffer buffer(&raw.jpeg);
    check(buffer.open(QIODevice::ReadOnly), "the preview's buffer does not open");
    const zubrik::LoadedPicture picture =
        zubrik::decodePicture(buffer, [](QSize natural) { return natural / 8; });
    check(picture.error != zubrik::ErrorNumber::Success || !picture.naturalSize.isEmpty(),
          "a decoded preview of no size");
    return 0;
}
