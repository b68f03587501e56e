// SPDX-License-Identifier: MIT
// The facts of a camera's photo: how long the EXIF read takes on a 24-megapixel JPEG.
#include <QFile>
#include <QFileInfo>

#include <exiv2/image.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/photo_pixels.h"
#include "bench/rows.h"
#include "platform/pictures/picture_facts.h"
#include "tests/support/exif_bytes.h"

namespace zubrik::bench {

namespace {

constexpr int kRuns = 201;
constexpr double kBarMs = 2.0;
// A camera's block is mostly its maker's notes and a thumbnail: tens of kilobytes that the
// parser has to walk past. A comment of that size stands in for them.
constexpr int kCameraPadding = 40'000;

QByteArray cameraBlock() {
    using namespace test;
    constexpr TiffOrder kOrder = TiffOrder::Intel;
    constexpr std::uint16_t kUserComment = 0x9286;
    constexpr std::uint16_t kUndefined = 7;
    const QByteArray comment = QByteArray("ASCII\0\0\0", 8) + QByteArray(kCameraPadding, 'n');
    const TiffIfd ifd0{
        {asciiEntry(kTagMake, "Canon", kOrder), asciiEntry(kTagModel, "Canon EOS R6", kOrder),
         shortEntry(kTagOrientation, 1, kOrder)},
        {}};
    const TiffIfd exif{
        {rationalEntry(kTagExposureTime, 1, 250, kOrder),
         rationalEntry(kTagFNumber, 40, 10, kOrder), shortEntry(kTagIsoSpeedRatings, 400, kOrder),
         asciiEntry(kTagDateTimeOriginal, "2026:11:03 14:22:05", kOrder),
         TiffEntry{kUserComment, kUndefined, std::uint32_t(comment.size()), comment, {}},
         rationalEntry(kTagFocalLength, 50, 1, kOrder),
         asciiEntry(kTagLensModel, "RF24-105mm F4 L IS USM", kOrder)},
        {}};
    return tiffBlock(ifd0, exif, kOrder);
}

}  // namespace

void addFactsRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: facts of a 6000 x 4000 camera JPEG\n");
    const QString plain = folder + QStringLiteral("/facts-plain-6000x4000.jpg");
    const QString photo = folder + QStringLiteral("/facts-camera-6000x4000.jpg");
    const std::string row = "8 facts of a JPEG 6000 x 4000 with EXIF";
    QFile out(photo);
    if (!writeJpeg(plain, PhotoPixels(6000, 4000, 31), 90) || !out.open(QIODevice::WriteOnly)) {
        report.add({row, "not measured", "the picture could not be written", "-", "-", Holds::No});
        return;
    }
    QFile in(plain);
    in.open(QIODevice::ReadOnly);
    const QByteArray tiff = cameraBlock();
    out.write(test::withExif(in.readAll(), tiff));
    out.close();

    const FileName name = FileName::fromText(photo);
    const PictureFacts facts = readPictureFacts(name);
    if (facts.model != QStringLiteral("Canon EOS R6") || facts.pixelSize != QSize(6000, 4000)) {
        report.add({row, "not measured", "the facts were not read", "-", "-", Holds::No});
        return;
    }
    // Exiv2's own way in, for comparison: it opens the file and reads every segment's metadata.
    const std::string path = photo.toStdString();
    const auto exiv2Read = [&] {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
    };
    // And the same photo without EXIF: what the file system and the header alone cost.
    const FileName plainName = FileName::fromText(plain);
    std::vector<double> ours, theirs, withoutExif;
    for (int run = 0; run < kRuns; ++run) {
        ours.push_back(timeMs([&] { readPictureFacts(name); }));
        theirs.push_back(timeMs(exiv2Read));
        withoutExif.push_back(timeMs([&] { readPictureFacts(plainName); }));
    }
    const double ms = median(ours);
    report.add({row + " (" + std::to_string(tiff.size() / 1024) + " KB block, " +
                    std::to_string(QFileInfo(photo).size() / 1024) + " KB file)",
                formatMs(ms),
                "Exiv2 open + readMetadata " + formatMs(median(theirs)) + ", ours without EXIF " +
                    formatMs(median(withoutExif)),
                formatFaster(medianRatio(theirs, ours)), "≤ 2 ms", holdsIf(ms <= kBarMs)});
}

}  // namespace zubrik::bench
