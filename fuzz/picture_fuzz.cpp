// SPDX-License-Identifier: MIT
// Any bytes as a picture file: loading never crashes or hangs, and a picture that loads is
// decoded at the size asked for, within the preview box.
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/preview_fit.h"
#include "platform/pictures/real_picture_decoder.h"

namespace {

// Passes each input through a real file: the bytes are written to one path in a temporary folder,
// loaded whole through the decoder, and then parts around the middle are loaded from the same
// path. The folder and the application object are made once by the initializer and shared by every
// run, so a run overwrites the input of the one before. A broken expectation ends in abort(),
// which the fuzzer reports as a crash.
constexpr int kBoxWidth = 273;
constexpr int kBoxHeight = 361;

QTemporaryDir* folder = nullptr;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "picture loading broke its promise: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Has to come before the application object, which chooses its platform plugin while it is
    // constructed; "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives for the whole run, as the application object does in the program.
    new QGuiApplication(*argc, *argv);
    zubrik::setPictureAllocationLimit();
    folder = new QTemporaryDir;
    check(folder->isValid(), "no temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = folder->filePath(QStringLiteral("input.jpg"));
    // Without O_TRUNC a short input would keep the tail of a longer one from an earlier run.
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    check(fd >= 0, "cannot write the input");
    check(write(fd, data, size) == static_cast<ssize_t>(size), "short write of the input");
    close(fd);

    QSize wanted;
    const zubrik::DecodeSizeFor sizeFor = [&](QSize natural) {
        const zubrik::PreviewSize shown =
            zubrik::fitPreview(natural.width(), natural.height(), kBoxWidth, kBoxHeight);
        // A natural size of 546 x 361 is width-limited: 273 wide and 180.5 high, so 273 x 181 is
        // asked for. The lower bound of 1 matters when fitPreview returns zeros for a size it
        // cannot use.
        wanted = QSize(std::max(1, shown.roundedWidth), std::max(1, shown.roundedHeight));
        return wanted;
    };
    zubrik::RealPictureDecoder platform;
    const zubrik::LoadedPicture picture =
        platform.loadPicture(zubrik::FileName::fromText(path), sizeFor);
    if (picture.error != zubrik::ErrorNumber::Success) {
        check(picture.image.isNull(), "a failure came with a picture");
        return 0;
    }
    check(!picture.image.isNull(), "success without a picture");
    check(picture.image.size() == wanted, "not decoded at the size asked for");
    check(picture.image.width() <= kBoxWidth && picture.image.height() <= kBoxHeight,
          "larger than the box");

    // A part at 1:1 and one shown smaller, around the middle of the picture.
    const QSize natural = picture.naturalSize;
    // The corner can be negative for small pictures: 100 x 50 gives x = 10 and y = -5, so parts
    // reaching past the edge are tried too.
    const QRect middle(natural.width() / 2 - 40, natural.height() / 2 - 30, 80, 60);
    for (const QSize shown : {QSize(80, 60), QSize(20, 15)}) {
        const zubrik::LoadedPicture part =
            platform.loadRegion(zubrik::FileName::fromText(path), middle, shown);
        if (part.error != zubrik::ErrorNumber::Success) {
            check(part.image.isNull(), "a failed part came with a picture");
            continue;
        }
        check(!part.image.isNull(), "a part without a picture");
        // Only an upper bound here, unlike the exact size required of the whole picture.
        check(part.image.width() <= shown.width() && part.image.height() <= shown.height(),
              "a part larger than asked for");
    }
    return 0;
}
