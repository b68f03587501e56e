// SPDX-License-Identifier: MIT
// A file's EXIF thumbnail read from its head: upright, in the picture's proportions, at the
// size the whole picture would be shown at; nothing where it is missing, damaged or lies.
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pictures/real_picture_decoder.h"
#include "tests/support/param_names.h"
#include "tests/support/test_files.h"
#include "tests/support/thumbnail_bytes.h"

namespace zubrik {
namespace {

using test::ThumbnailExif;
using test::TiffOrder;

const QColor kWhole(40, 60, 220);      // the whole picture: blue
const QColor kThumbnail(220, 40, 40);  // its thumbnail: red
const QColor kSecond(40, 200, 40);     // a thumbnail's second half: green

// A thumbnail whose left half is red and right half green, or one colour.
QByteArray thumbnailJpeg(QSize size, bool halves = false, int topBars = 0) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kThumbnail);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (y < topBars || y >= size.height() - topBars) {
                image.setPixelColor(x, y, Qt::black);
            } else if (halves && x >= size.width() / 2) {
                image.setPixelColor(x, y, kSecond);
            }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// Noise that JPEG cannot squeeze: a thumbnail of many kilobytes.
QByteArray noisyThumbnail(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    unsigned seed = 7;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1103515245 + 12345;
            image.setPixel(x, y, qRgb(200 + int(seed >> 28), int(seed >> 16) & 0x3F, 30));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return bytes;
}

ThumbnailExif exifOf(const QByteArray& thumbnail, TiffOrder order = TiffOrder::Intel) {
    ThumbnailExif exif;
    exif.thumbnail = thumbnail;
    exif.order = order;
    return exif;
}

bool near(QColor seen, QColor expected) {
    const int tolerance = 40;
    return std::abs(seen.red() - expected.red()) < tolerance &&
           std::abs(seen.green() - expected.green()) < tolerance &&
           std::abs(seen.blue() - expected.blue()) < tolerance;
}

struct Case {
    std::string what;
    std::function<QByteArray()> file;
    bool found = false;
    QSize natural;  // the whole picture's size, upright
    // Colours a quarter from the top and from the bottom, in the middle, as shown.
    QColor top = kThumbnail;
    QColor bottom = kThumbnail;
};

Case shown(std::string what, std::function<QByteArray()> file, QSize natural,
           QColor top = kThumbnail, QColor bottom = kThumbnail) {
    return Case{std::move(what), std::move(file), true, natural, top, bottom};
}
Case missing(std::string what, std::function<QByteArray()> file) {
    return Case{std::move(what), std::move(file), false, {}, {}, {}};
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

QByteArray whole(QSize size = {64, 48}) { return test::plainJpegOf(size, kWhole); }

std::vector<Case> cases() {
    const QByteArray thumb = thumbnailJpeg({32, 24});
    const auto turned = [](std::uint16_t orientation) {
        return [orientation] {
            ThumbnailExif exif = exifOf(thumbnailJpeg({32, 24}, true));
            exif.orientation = orientation;
            return test::withThumbnail(whole(), exif);
        };
    };
    const auto pointing = [thumb](std::optional<std::uint32_t> offset,
                                  std::optional<std::uint32_t> length) {
        return [=] {
            ThumbnailExif exif = exifOf(thumb);
            exif.offsetOverride = offset;
            exif.lengthOverride = length;
            return test::withThumbnail(whole(), exif);
        };
    };
    return {
        shown("kept little-endian", [=] { return test::withThumbnail(whole(), exifOf(thumb)); },
              {64, 48}),
        shown("kept big-endian",
              [=] { return test::withThumbnail(whole(), exifOf(thumb, TiffOrder::Motorola)); },
              {64, 48}),
        // Its left half red, its right half green, as stored.
        shown("turned a quarter clockwise as the picture is", turned(6), {48, 64}, kThumbnail,
              kSecond),
        shown("turned a quarter anticlockwise as the picture is", turned(8), {48, 64}, kSecond,
              kThumbnail),
        shown("a panorama's thumbnail letterboxed to four by three",
              [] {
                  return test::withThumbnail(whole({96, 32}),
                                             exifOf(thumbnailJpeg({48, 36}, false, 10)));
              },
              {96, 32}),
        shown("beyond the first 64 KB, behind a large segment",
              [] {
                  const QByteArray withExif =
                      test::withThumbnail(whole(), exifOf(noisyThumbnail({160, 120})));
                  return test::withApp1(withExif, QByteArray(50000, 'x'));
              },
              {64, 48}),
        missing("no thumbnail in the EXIF",
                [] {
                    test::CameraShot shot;
                    shot.make = "Canon";
                    return test::withExif(whole(), test::tiffBlock(shot));
                }),
        missing("no EXIF", [] { return whole(); }),
        missing("offset past the block", pointing(60000, std::nullopt)),
        missing("length past the block",
                pointing(std::nullopt, std::uint32_t(thumb.size() + 5000))),
        missing("cut short in its picture data",
                [] {
                    const QByteArray noisy = noisyThumbnail({160, 120});
                    return test::withThumbnail(whole(), exifOf(noisy.left(noisy.size() * 2 / 3)));
                }),
        missing("no JPEG where it points",
                [] { return test::withThumbnail(whole(), exifOf(QByteArray(300, '\x5A'))); }),
        missing("damaged inside",
                [=] {
                    QByteArray damaged = thumb;
                    for (qsizetype i = damaged.size() / 3; i < damaged.size() - 2; ++i) {
                        damaged[i] = 0;
                    }
                    return test::withThumbnail(whole(), exifOf(damaged));
                }),
        missing("a BMP",
                [] {
                    QByteArray bytes;
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    QImage(64, 48, QImage::Format_RGB32).save(&buffer, "BMP");
                    return bytes;
                }),
    };
}

class ExifThumbnailTest : public ::testing::TestWithParam<Case> {};

TEST_P(ExifThumbnailTest, IsReadUprightAtTheWholePicturesSizeOrNotAtAll) {
    const Case& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("DSC_0001.jpg"));
    const QByteArray bytes = c.file();
    test::writeFile(file, bytes);
    RealPictureDecoder decoder;
    QSize asked;
    const Thumbnail thumbnail =
        decoder.loadThumbnail(FileName::fromText(file), [&asked](QSize natural) {
            asked = natural;
            return natural * 2;  // enlarged, as into the preview box
        });
    if (!c.found) {
        EXPECT_NE(thumbnail.picture.error, ErrorNumber::Success);
        EXPECT_TRUE(thumbnail.picture.image.isNull());
        return;
    }
    ASSERT_EQ(thumbnail.picture.error, ErrorNumber::Success);
    EXPECT_EQ(thumbnail.picture.naturalSize, c.natural);
    EXPECT_EQ(asked, c.natural);
    const QImage& image = thumbnail.picture.image;
    ASSERT_EQ(image.size(), c.natural * 2);
    const QColor top = image.pixelColor(image.width() / 2, image.height() / 4);
    const QColor bottom = image.pixelColor(image.width() / 2, image.height() * 3 / 4);
    EXPECT_TRUE(near(top, c.top)) << top.name().toStdString();
    EXPECT_TRUE(near(bottom, c.bottom)) << bottom.name().toStdString();
    // The facts are the file's, as readFacts gives them.
    EXPECT_EQ(thumbnail.facts.fileBytes, bytes.size());
    EXPECT_EQ(thumbnail.facts.pixelSize, c.natural);
    EXPECT_TRUE(thumbnail.facts.modified.has_value());
}

INSTANTIATE_TEST_SUITE_P(Thumbnails, ExifThumbnailTest, ::testing::ValuesIn(cases()),
                         [](const auto& param) { return test::paramName(param.param.what); });

}  // namespace
}  // namespace zubrik
