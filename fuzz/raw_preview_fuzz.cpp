// SPDX-License-Identifier: MIT
// Any bytes as a camera's RAW file to the preview finder: it never crashes, leaks or hangs,
// whatever the IFDs, boxes and lengths say, and a preview it gives is a JPEG that was in the
// file, of a frame within the bound asked for, which the decoder then takes as any JPEG. Read
// as from a file, the bytes are the file's but for the raw data its IFDs point at, left zero.
#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/pictures/picture_device.h"
#include "platform/pictures/raw_file_bytes.h"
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

// Read as from a file: whole, but for bytes left zero.
void checkRead(const std::uint8_t* data, std::size_t size) {
    QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&file);
    check(device.open(QIODevice::ReadOnly), "the file's buffer does not open");
    const zubrik::RawFileBytes read = zubrik::readRawFileBytes(device);
    check(read.error == zubrik::ErrorNumber::Success, "a read of memory failed");
    check(read.size == qint64(size), "the bytes read are not the file's size");
    for (std::size_t i = 0; i < size; ++i) {
        check(read.data[i] == data[i] || read.data[i] == 0, "a byte read is not the file's");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkRead(data, size);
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
