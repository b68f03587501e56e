// SPDX-License-Identifier: MIT
// Any bytes as a picture's file to the facts reader: it never crashes, leaks or hangs, whatever
// the EXIF block's counts, offsets and chains say, and a fact it gives is one that makes sense.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/pictures/exif_facts.h"
#include "platform/pictures/picture_facts.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "the facts reader broke its promise: %s\n", what);
        std::abort();
    }
}

bool shortText(const std::optional<QString>& text) {
    return !text || (!text->isEmpty() && text->size() <= 100 && *text == text->simplified());
}

// What EXIF gave: each fact one that makes sense.
void checkShot(const zubrik::PictureFacts& facts) {
    check(shortText(facts.make) && shortText(facts.model) && shortText(facts.lens) &&
              shortText(facts.dateTaken),
          "a text empty, overlong or unclean");
    check(!facts.exposureTime ||
              (facts.exposureTime->numerator > 0 && facts.exposureTime->denominator > 0),
          "an exposure of no time");
    check(!facts.fNumber || (*facts.fNumber > 0 && *facts.fNumber <= 1000),
          "an f-number beyond reason");
    check(!facts.iso || *facts.iso > 0, "an ISO of zero");
    check(!facts.focalLength || *facts.focalLength > 0, "a focal length of zero");
    check(!facts.focalLength35mm || *facts.focalLength35mm > 0, "a 35 mm focal length of zero");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // As a whole file: a JPEG's EXIF is found among its segments.
    const zubrik::PictureFacts facts = zubrik::readPictureFacts(bytes);
    check(facts.fileBytes == qint64(size), "the byte count is not the input's");
    check(!facts.modified, "a time for bytes in memory");
    check(!facts.pixelSize || (facts.pixelSize->width() > 0 && facts.pixelSize->height() > 0),
          "an empty pixel size");
    checkShot(facts);
    // As the EXIF block itself, so that every input reaches Exiv2's parser.
    zubrik::PictureFacts shot;
    zubrik::readExifFacts(bytes, shot);
    check(!shot.pixelSize && !shot.fileBytes && !shot.modified, "file facts from a block");
    checkShot(shot);
    return 0;
}
