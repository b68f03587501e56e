// SPDX-License-Identifier: MIT
// Large BMPs stream through the reader a few rows at a time: each is shown, or refused for its
// size alone, and always the same way, whatever was decoded before it.
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

#include "platform/pictures/bmp_reader.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/platform_test.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

const std::vector<QRgb> kColours{qRgb(250, 20, 20), qRgb(20, 250, 20), qRgb(20, 20, 250),
                                 qRgb(240, 240, 240)};
constexpr int kRun = 255;
constexpr int kBand = 64;

// The colour the codes below give the pixel at (x, y), counted from the top.
QRgb colourAt(int x, int y, int height) {
    const int stored = height - 1 - y;
    return kColours[std::size_t((stored / kBand + x / kRun) % 4)];
}

// A run-length BMP (RLE8, or RLE4 with both halves of each byte alike) of runs of kRun pixels,
// each row ended by its end-of-line code and the picture by its end code, as other programs
// write one.
QByteArray runLengthBmp(int bits, int width, int height) {
    QByteArray codes;
    codes.reserve(qsizetype(height) * 2 * (width / kRun + 2));
    for (int stored = 0; stored < height; ++stored) {
        for (int x = 0; x < width; x += kRun) {
            const int index = (stored / kBand + x / kRun) % 4;
            codes.append(char(std::min(kRun, width - x)));
            codes.append(char(bits == 8 ? index : index * 0x11));
        }
        codes.append('\0').append('\0');
    }
    codes.append('\0').append('\1');
    test::BmpParts parts;
    parts.width = width;
    parts.height = height;
    parts.bitsPerPixel = bits;
    parts.compression = bits == 8 ? 1 : 2;
    parts.colours = kColours;
    parts.pixels = codes;
    return test::bmpBytes(parts);
}

class LargeBmpTest : public test::PlatformTest {};

TEST_F(LargeBmpTest, ARunLengthBmpGetsTheSameAnswerEveryTimeAndAfterOtherDecodes) {
    struct Case {
        const char* name;
        int bits;
        QSize size;
        bool shown;
    };
    const Case cases[] = {
        {"rle8-640x480.bmp", 8, {640, 480}, true},
        {"rle8-12000x12000.bmp", 8, {12000, 12000}, true},
        {"rle4-12000x12000.bmp", 4, {12000, 12000}, true},
        {"rle4-23170x23170.bmp", 4, {23170, 23170}, true},  // 2^29 pixels, the most
        {"rle4-23171x23171.bmp", 4, {23171, 23171}, false},
        {"rle8-262145x2.bmp", 8, {kWidestBmp + 1, 2}, false},
    };
    ASSERT_LE(qint64(23170) * 23170, kMostBmpPixels);
    ASSERT_GT(qint64(23171) * 23171, kMostBmpPixels);
    std::vector<FileName> files;
    for (const Case& c : cases) {
        files.push_back(path(QString::fromLatin1(c.name)));
        test::writeFile(files.back(), runLengthBmp(c.bits, c.size.width(), c.size.height()));
    }
    // Other pictures decoded in between: large ones, which a shared budget would feel.
    const FileName photo = path(QStringLiteral("photo.jpg"));
    test::writeFile(photo, test::jpegClaiming(false, 12000, 9000));
    const FileName progressive = path(QStringLiteral("progressive.jpg"));
    test::writeFile(progressive, test::jpegClaiming(true, 16000, 16000));
    const auto others = [&] {
        for (const FileName& other : {photo, progressive}) {
            EXPECT_EQ(platform.loadPicture(other, [](QSize) { return QSize(273, 205); }).error,
                      ErrorNumber::Success);
        }
    };
    const auto box = [](QSize natural) { return natural.scaled(273, 361, Qt::KeepAspectRatio); };
    for (int round = 0; round < 3; ++round) {
        if (round > 0) others();
        // Each round in another order, so that each comes after each other.
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const std::size_t i = (k * (round + 1) + round) % std::size(cases);
            const Case& c = cases[i];
            SCOPED_TRACE(testing::Message() << c.name << " in round " << round);
            const LoadedPicture preview = platform.loadPicture(files[i], box);
            const QRect part(c.size.width() / 2 - 4, c.size.height() / 2 - 4, 8, 8);
            const LoadedPicture actual = platform.loadRegion(files[i], part, part.size());
            if (!c.shown) {
                EXPECT_EQ(preview.error, ErrorNumber::InvalidPicture);
                EXPECT_EQ(actual.error, ErrorNumber::InvalidPicture);
                continue;
            }
            ASSERT_EQ(preview.error, ErrorNumber::Success);
            EXPECT_EQ(preview.naturalSize, c.size);
            EXPECT_EQ(preview.image.size(), box(c.size));
            ASSERT_EQ(actual.error, ErrorNumber::Success);
            ASSERT_EQ(actual.image.size(), part.size());
            for (const QPoint at : {QPoint(0, 0), QPoint(7, 7), QPoint(3, 5)}) {
                EXPECT_EQ(actual.image.pixel(at) | 0xFF000000u,
                          colourAt(part.x() + at.x(), part.y() + at.y(), c.size.height()))
                    << at.x() << "," << at.y();
            }
        }
    }
}

}  // namespace
}  // namespace zubrik
