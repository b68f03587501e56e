// SPDX-License-Identifier: MIT
// A part of a picture decoded on its own: the pixels of the whole decode at that place, at the
// scale asked for, with edges clipped and impossible parts refused.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/pictures/jpeg_region.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/platform_test.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::writeFile;

// Smooth enough for JPEG to keep closely, steep enough that a part one pixel off is told apart.
QImage waves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(
                x, y,
                qRgb(128 + int(100 * std::sin(x / 5.0)), 128 + int(100 * std::sin(y / 6.0)),
                     128 + int(60 * std::sin((x + y) / 9.0))));
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return bytes;
}

// The JPEG with an EXIF orientation (1 to 8) put right after its start marker.
QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray exif("Exif\0\0", 6);
    exif.append("MM\0\x2a\0\0\0\x08", 8);
    exif.append("\0\x01", 2);
    exif.append("\x01\x12\0\x03\0\0\0\x01", 8);
    exif.append('\0');
    exif.append(char(orientation));
    exif.append("\0\0", 2);
    exif.append("\0\0\0\0", 4);
    QByteArray segment("\xff\xe1", 2);
    const quint16 length = qToBigEndian<quint16>(static_cast<quint16>(exif.size() + 2));
    segment.append(reinterpret_cast<const char*>(&length), 2);
    segment.append(exif);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return most;
}

class PictureRegionTest : public test::PlatformTest {
protected:
    // The whole picture decoded at its natural size, as the oracle for its parts.
    QImage whole(const FileName& file) {
        const LoadedPicture picture =
            platform.loadPicture(file, [](QSize natural) { return natural; });
        EXPECT_EQ(picture.error, ErrorNumber::Success);
        return picture.image;
    }
};

constexpr int kWidth = 203;  // neither a whole number of 8 nor of 16 pixel blocks
constexpr int kHeight = 157;

struct Part {
    const char* what;
    QRect region;
    QRect expected;  // the part of the picture that comes back
};

const Part kParts[] = {
    {"top left corner", QRect(0, 0, 40, 30), QRect(0, 0, 40, 30)},
    {"top right corner", QRect(kWidth - 40, 0, 40, 30), QRect(kWidth - 40, 0, 40, 30)},
    {"bottom left corner", QRect(0, kHeight - 30, 40, 30), QRect(0, kHeight - 30, 40, 30)},
    {"bottom right corner", QRect(kWidth - 40, kHeight - 30, 40, 30),
     QRect(kWidth - 40, kHeight - 30, 40, 30)},
    {"across the block grid", QRect(13, 21, 50, 37), QRect(13, 21, 50, 37)},
    {"one pixel on a block edge", QRect(16, 16, 1, 1), QRect(16, 16, 1, 1)},
    {"two pixels either side of a block edge", QRect(15, 31, 2, 2), QRect(15, 31, 2, 2)},
    {"the whole picture", QRect(0, 0, kWidth, kHeight), QRect(0, 0, kWidth, kHeight)},
    {"past the right and bottom edges", QRect(kWidth - 20, kHeight - 10, 64, 48),
     QRect(kWidth - 20, kHeight - 10, 20, 10)},
    {"before the left and top edges", QRect(-30, -20, 64, 48), QRect(0, 0, 34, 28)},
    {"larger than the picture", QRect(-5, -5, kWidth + 10, kHeight + 10),
     QRect(0, 0, kWidth, kHeight)},
};

struct Format {
    const char* what;
    QByteArray bytes;
    int tolerance;  // against the whole decode
};

std::vector<Format> formats() {
    const QImage picture = waves(kWidth, kHeight);
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    return {
        {"JPEG", encoded(picture, "JPEG", 100), 2},
        {"progressive JPEG", test::progressiveJpeg(picture), 2},
        {"grey JPEG", encoded(grey, "JPEG", 100), 2},
        {"BMP", encoded(picture, "BMP"), 0},
        {"PNG", encoded(picture, "PNG"), 0},
    };
}

TEST_F(PictureRegionTest, APartAtFullSizeHasThePixelsOfTheWholeDecodeAtThatPlace) {
    for (const Format& format : formats()) {
        const FileName file = path(QStringLiteral("picture"));
        writeFile(file, format.bytes);
        const QImage all = whole(file);
        ASSERT_EQ(all.size(), QSize(kWidth, kHeight)) << format.what;
        for (const Part& part : kParts) {
            SCOPED_TRACE(std::string(format.what) + ": " + part.what);
            const LoadedPicture got = platform.loadRegion(file, part.region, part.region.size());
            ASSERT_EQ(got.error, ErrorNumber::Success);
            EXPECT_EQ(got.naturalSize, QSize(kWidth, kHeight));
            ASSERT_EQ(got.image.size(), part.expected.size());
            const int difference = largestDifference(got.image, all.copy(part.expected));
            EXPECT_GE(difference, 0);
            EXPECT_LE(difference, format.tolerance);
        }
    }
}

// A part one pixel off would still look close in a smooth picture: the waves tell it apart.
TEST_F(PictureRegionTest, APartOnePixelOffIsToldApartByTheComparison) {
    const FileName file = path(QStringLiteral("picture.jpg"));
    writeFile(file, encoded(waves(kWidth, kHeight), "JPEG", 100));
    const QImage all = whole(file);
    const LoadedPicture got = platform.loadRegion(file, QRect(13, 21, 50, 37), QSize(50, 37));
    ASSERT_EQ(got.error, ErrorNumber::Success);
    EXPECT_GT(largestDifference(got.image, all.copy(QRect(14, 21, 50, 37))), 10);
    EXPECT_GT(largestDifference(got.image, all.copy(QRect(13, 22, 50, 37))), 10);
}

TEST_F(PictureRegionTest, StoredTopDownAndWithBitFieldsTheBmpPartIsExact) {
    // A 32-bit top-down BMP with its own masks: every pixel a different colour.
    constexpr int width = 37;
    constexpr int height = 23;
    test::BmpParts parts;
    parts.width = width;
    parts.height = -height;
    parts.bitsPerPixel = 32;
    parts.compression = 3;
    parts.masks = {0x0000FF00u, 0x00FF0000u, 0xFF000000u};  // red, green, blue
    QImage expected(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int r = x * 6, g = y * 11, b = (x * y) & 0xFF;
            parts.pixels.append(char(0));
            parts.pixels.append(char(r));
            parts.pixels.append(char(g));
            parts.pixels.append(char(b));
            expected.setPixel(x, y, qRgb(r, g, b));
        }
    }
    const FileName file = path(QStringLiteral("fields.bmp"));
    writeFile(file, test::bmpBytes(parts));
    for (const QRect region : {QRect(0, 0, 5, 4), QRect(30, 18, 7, 5), QRect(11, 7, 13, 9)}) {
        const LoadedPicture got = platform.loadRegion(file, region, region.size());
        ASSERT_EQ(got.error, ErrorNumber::Success);
        EXPECT_EQ(largestDifference(got.image, expected.copy(region)), 0)
            << region.x() << "," << region.y();
    }
}

// Run-length codes have no row to seek to: decoded through, the part's rows kept.
TEST_F(PictureRegionTest, ARunLengthBmpPartHasTheWholeDecodesPixels) {
    constexpr int width = 41;
    constexpr int height = 29;
    test::BmpParts parts;
    parts.width = width;
    parts.height = height;
    parts.bitsPerPixel = 8;
    parts.compression = 1;
    for (int i = 0; i < 256; ++i) parts.colours.push_back(qRgb(i, 255 - i, (i * 7) & 0xFF));
    for (int row = 0; row < height; ++row) {
        // Runs of two, and the last line ends early: its right part is left transparent.
        const int length = row == height - 1 ? width / 2 : width;
        for (int x = 0; x < length; x += 2) {
            parts.pixels.append(char(std::min(2, length - x)));
            parts.pixels.append(char((x * 5 + row * 11) & 0xFF));
        }
        parts.pixels.append(QByteArray("\0\0", 2));
    }
    parts.pixels.append(QByteArray("\0\1", 2));
    const FileName file = path(QStringLiteral("runs.bmp"));
    writeFile(file, test::bmpBytes(parts));
    const QImage all = whole(file);
    ASSERT_EQ(all.size(), QSize(width, height));
    for (const QRect region : {QRect(0, 0, 10, 6), QRect(30, 20, 11, 9), QRect(7, 3, 20, 15)}) {
        const LoadedPicture got = platform.loadRegion(file, region, region.size());
        ASSERT_EQ(got.error, ErrorNumber::Success);
        ASSERT_EQ(got.image.size(), region.size());
        for (int y = 0; y < region.height(); ++y) {
            for (int x = 0; x < region.width(); ++x) {
                ASSERT_EQ(got.image.pixel(x, y), all.pixel(region.x() + x, region.y() + y))
                    << region.x() + x << "," << region.y() + y;
            }
        }
    }
}

TEST_F(PictureRegionTest, AnIndexedGifIsCutFromItsWholeDecode) {
    const QByteArray gif = test::gifBytes(
        64, 48, [](int i) { return qRgb(i, 255 - i, (i * 7) & 0xFF); },
        [](int x, int y) { return (x * 5 + y * 3) & 0xFF; });
    const FileName file = path(QStringLiteral("picture.gif"));
    writeFile(file, gif);
    const QImage all = whole(file);
    const QRect region(9, 17, 20, 11);
    const LoadedPicture got = platform.loadRegion(file, region, region.size());
    ASSERT_EQ(got.error, ErrorNumber::Success);
    EXPECT_EQ(largestDifference(got.image, all.copy(region)), 0);
}

// Orientation as loadPicture applies it: the part is of the upright picture.
TEST_F(PictureRegionTest, APartOfATurnedJpegIsTakenFromThePictureAsShown) {
    const QByteArray plain = encoded(waves(kWidth, kHeight), "JPEG", 100);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const FileName file = path(QStringLiteral("turned%1.jpg").arg(orientation));
        writeFile(file, withOrientation(plain, orientation));
        const QImage all = whole(file);
        const QSize natural = orientation >= 5 ? QSize(kHeight, kWidth) : QSize(kWidth, kHeight);
        ASSERT_EQ(all.size(), natural);
        // Inside, and over the right and bottom edges of the picture as shown.
        for (const QRect region :
             {QRect(21, 9, 45, 33), QRect(natural.width() - 20, natural.height() - 12, 45, 33)}) {
            const LoadedPicture got = platform.loadRegion(file, region, region.size());
            ASSERT_EQ(got.error, ErrorNumber::Success);
            EXPECT_EQ(got.naturalSize, natural);
            const QRect inside = region.intersected(QRect(QPoint(0, 0), natural));
            const int difference = largestDifference(got.image, all.copy(inside));
            EXPECT_GE(difference, 0) << region.x();
            EXPECT_LE(difference, 2) << region.x();
        }
        // Shown at half its size, the part is the whole decode's part shrunk.
        const QRect region(10, 12, 80, 60);
        const LoadedPicture half = platform.loadRegion(file, region, QSize(40, 30));
        ASSERT_EQ(half.error, ErrorNumber::Success);
        const QImage expected =
            all.copy(region).scaled(QSize(40, 30), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(largestDifference(half.image, expected), 40);
        EXPECT_GE(largestDifference(half.image, expected), 0);
    }
}

// Shown smaller than 1:1: decoded at the size asked for, and like the whole picture shrunk.
TEST_F(PictureRegionTest, APartShownSmallerIsDecodedAtTheSizeAskedFor) {
    constexpr int width = 640;
    constexpr int height = 480;
    const QImage picture = waves(width, height);
    struct Case {
        const char* what;
        const char* format;
        QRect region;
        QSize size;
    };
    const Case cases[] = {
        {"JPEG at a quarter", "JPEG", QRect(64, 32, 400, 320), QSize(100, 80)},
        {"JPEG at a third", "JPEG", QRect(0, 0, 300, 240), QSize(100, 80)},
        {"JPEG enlarged", "JPEG", QRect(100, 100, 50, 40), QSize(100, 80)},
        {"BMP at a quarter", "BMP", QRect(64, 32, 400, 320), QSize(100, 80)},
        {"BMP enlarged", "BMP", QRect(100, 100, 50, 40), QSize(100, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileName file = path(QStringLiteral("scaled"));
        writeFile(file, encoded(picture, c.format, 100));
        const LoadedPicture got = platform.loadRegion(file, c.region, c.size);
        ASSERT_EQ(got.error, ErrorNumber::Success);
        ASSERT_EQ(got.image.size(), c.size);
        const QImage expected =
            picture.copy(c.region).scaled(c.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Different filters shrink differently; a part from elsewhere differs by far more.
        EXPECT_LE(largestDifference(got.image, expected), 40);
        const QImage elsewhere =
            picture.copy(c.region.translated(7, 5))
                .scaled(c.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_GT(largestDifference(got.image, elsewhere), 60);
    }
}

TEST_F(PictureRegionTest, AnEmptyOrOutsidePartIsRefused) {
    struct Case {
        const char* what;
        QRect region;
        QSize size;
    };
    const Case cases[] = {
        {"an empty region", QRect(10, 10, 0, 5), QSize(10, 10)},
        {"an empty size", QRect(10, 10, 5, 5), QSize(0, 10)},
        {"an invalid size", QRect(10, 10, 5, 5), QSize(-1, -1)},
        {"right of the picture", QRect(kWidth, 0, 10, 10), QSize(10, 10)},
        {"below the picture", QRect(0, kHeight + 5, 10, 10), QSize(10, 10)},
        {"above and left of it", QRect(-20, -20, 20, 20), QSize(20, 20)},
        {"a size past the allocation limit", QRect(0, 0, 10, 10), QSize(100000, 100000)},
    };
    for (const Format& format : formats()) {
        const FileName file = path(QStringLiteral("picture"));
        writeFile(file, format.bytes);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format.what) + ": " + c.what);
            const LoadedPicture got = platform.loadRegion(file, c.region, c.size);
            EXPECT_EQ(got.error, ErrorNumber::InvalidPicture);
            EXPECT_TRUE(got.image.isNull());
        }
    }
}

TEST_F(PictureRegionTest, WhatIsNoPictureIsRefusedAsLoadPictureRefusesIt) {
    writeFile(path(QStringLiteral("text.jpg")), QByteArray("not a picture at all"));
    test::makeFifo(path(QStringLiteral("fifo.jpg")));
    const QByteArray jpeg = encoded(waves(kWidth, kHeight), "JPEG", 100);
    writeFile(path(QStringLiteral("header only.jpg")), jpeg.left(300));
    writeFile(path(QStringLiteral("half.jpg")), jpeg.left(jpeg.size() / 2));
    struct Case {
        const char* name;
        ErrorNumber error;
    };
    for (const Case& c : {Case{"text.jpg", ErrorNumber::InvalidPicture},
                          Case{"fifo.jpg", ErrorNumber::PathFileAccess},
                          Case{"missing.jpg", ErrorNumber::FileNotFound},
                          Case{"header only.jpg", ErrorNumber::InvalidPicture},
                          Case{"half.jpg", ErrorNumber::Success}}) {
        SCOPED_TRACE(c.name);
        const LoadedPicture got = platform.loadRegion(path(QString::fromUtf8(c.name)),
                                                      QRect(0, 0, 20, 20), QSize(20, 20));
        EXPECT_EQ(got.error, c.error);
        const auto natural = [](QSize size) { return size; };
        EXPECT_EQ(platform.loadPicture(path(QString::fromUtf8(c.name)), natural).error, c.error);
        // A file cut short decodes as far as it goes, as the whole decode does.
        EXPECT_EQ(got.image.isNull(), c.error != ErrorNumber::Success);
    }
}

// Damaged files: every cut and every flipped byte of a small JPEG and BMP decodes or is
// refused, never crashes (the sanitizer builds watch the reads).
TEST_F(PictureRegionTest, DamagedFilesAreDecodedOrRefused) {
    const QImage picture = waves(48, 40);
    int decoded = 0;
    int refused = 0;
    for (const char* format : {"JPEG", "BMP"}) {
        const QByteArray good = encoded(picture, format, 90);
        std::vector<QByteArray> damaged;
        for (qsizetype cut = 0; cut < good.size(); cut += 37) damaged.push_back(good.left(cut));
        for (qsizetype at = 0; at < good.size(); at += 23) {
            QByteArray bytes = good;
            bytes[at] = char(bytes[at] ^ 0xA5);
            damaged.push_back(bytes);
        }
        const FileName file = path(QStringLiteral("damaged"));
        for (const QByteArray& bytes : damaged) {
            writeFile(file, bytes);
            const LoadedPicture got = platform.loadRegion(file, QRect(5, 5, 30, 30), QSize(30, 30));
            if (got.error == ErrorNumber::Success) {
                ++decoded;
                EXPECT_FALSE(got.image.isNull());
                EXPECT_LE(got.image.width(), 30);
                EXPECT_LE(got.image.height(), 30);
            } else {
                ++refused;
                EXPECT_EQ(got.error, ErrorNumber::InvalidPicture);
            }
        }
    }
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

// A JPEG too large to decode whole has its part decoded all the same, pixel for pixel: only
// the part is ever decoded. The limit is lowered so that a small file passes it.
TEST_F(PictureRegionTest, APartOfAJpegPastTheAllocationLimitHasItsOwnPixels) {
    const FileName file = path(QStringLiteral("large.jpg"));
    writeFile(file, encoded(waves(1200, 800), "JPEG", 100));
    const QImage all = whole(file);
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);  // MB: a quarter of a megapixel
    const QRect region(613, 405, 200, 150);
    const LoadedPicture got = platform.loadRegion(file, region, region.size());
    const LoadedPicture preview = platform.loadPicture(file, [](QSize natural) { return natural; });
    QImageReader::setAllocationLimit(limit);
    ASSERT_EQ(got.error, ErrorNumber::Success);
    EXPECT_EQ(got.naturalSize, QSize(1200, 800));
    const int difference = largestDifference(got.image, all.copy(region));
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, 2);
    // Whole, the same file is only decoded small under that limit.
    EXPECT_LT(preview.image.width(), 1200);
}

// Asked for at a half, a quarter or an eighth, loadPicture decodes a JPEG straight at that
// scale: the pixels of Qt's reader at the same scale, turned the same way.
TEST_F(PictureRegionTest, AJpegAskedForAtADctScaleHasThePixelsOfQtsScaledDecode) {
    const QByteArray plain = encoded(waves(208, 160), "JPEG", 100);
    for (const int orientation : {1, 3, 6, 8}) {
        const FileName file = path(QStringLiteral("scaled%1.jpg").arg(orientation));
        writeFile(file, withOrientation(plain, orientation));
        for (const int scale : {2, 4, 8}) {
            SCOPED_TRACE(std::to_string(orientation) + " at 1/" + std::to_string(scale));
            const bool sideways = orientation >= 5;
            const QSize stored(208 / scale, 160 / scale);
            const QSize wanted = sideways ? stored.transposed() : stored;
            const LoadedPicture got = platform.loadPicture(file, [&](QSize) { return wanted; });
            ASSERT_EQ(got.error, ErrorNumber::Success);
            EXPECT_EQ(got.naturalSize, sideways ? QSize(160, 208) : QSize(208, 160));
            QImageReader reader(at(QStringLiteral("scaled%1.jpg").arg(orientation)));
            reader.setAutoTransform(true);
            reader.setScaledSize(stored);
            const QImage qts = reader.read();
            const int difference = largestDifference(got.image, qts);
            EXPECT_GE(difference, 0);
            EXPECT_LE(difference, 1);
        }
    }
    // Not a whole number of blocks: rounded down, as asked.
    const FileName odd = path(QStringLiteral("odd.jpg"));
    writeFile(odd, encoded(waves(kWidth, kHeight), "JPEG", 100));
    const QSize quarter(kWidth / 4, kHeight / 4);
    const LoadedPicture got = platform.loadPicture(odd, [&](QSize) { return quarter; });
    ASSERT_EQ(got.error, ErrorNumber::Success);
    EXPECT_EQ(got.image.size(), quarter);
}

// Ceiling of a / b for positive values.
int dividedUp(int a, int b) { return (a + b - 1) / b; }

// A part decoded at a DCT scale of a half, a quarter or an eighth, one pixel per decoded pixel:
// where the width or height is not a whole number of the scale, the last column or row covers
// the stored pixels left over, and a part reaching the edge has it, as libjpeg decodes the whole
// frame at that scale.
TEST_F(PictureRegionTest, APartAtADctScaleKeepsTheLastColumnAndRowOfAnOddSize) {
    static_assert(kWidth % 8 != 0 && kHeight % 8 != 0);
    QByteArray bytes = encoded(waves(kWidth, kHeight), "JPEG", 100);
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const FileName file = path(QStringLiteral("odd.jpg"));
    writeFile(file, bytes);
    const QImage all = whole(file);
    const QRect parts[] = {
        QRect(kWidth - 40, 0, 40, 30),             // along the right edge
        QRect(kWidth - 40, kHeight - 30, 40, 30),  // the bottom right corner
        QRect(0, kHeight - 9, 60, 9),              // along the bottom edge
        QRect(kWidth - 11, 50, 11, 20),            // the last few columns
        QRect(50, 40, 60, 50),                     // inside, for comparison
    };
    for (const int shrink : {2, 4, 8}) {
        SCOPED_TRACE("at 1/" + std::to_string(shrink));
        const QSize scaled(dividedUp(kWidth, shrink), dividedUp(kHeight, shrink));
        const JpegRegion frame = decodeJpegRegion(device, QRect(0, 0, kWidth, kHeight), shrink);
        ASSERT_EQ(frame.verdict, JpegRegionVerdict::Decoded);
        ASSERT_EQ(frame.image.size(), scaled);
        // The last column and row hold the stored pixels left over, not a made-up edge: near
        // the mean of their cells in the full-size decode.
        const auto cellMean = [&](int column, int row) {
            // The encoder fills a block past the edge with the edge's pixels.
            int sums[3] = {0, 0, 0};
            for (int y = row * shrink; y < (row + 1) * shrink; ++y) {
                for (int x = column * shrink; x < (column + 1) * shrink; ++x) {
                    const QRgb p = all.pixel(std::min(x, kWidth - 1), std::min(y, kHeight - 1));
                    sums[0] += qRed(p);
                    sums[1] += qGreen(p);
                    sums[2] += qBlue(p);
                }
            }
            const int n = shrink * shrink;
            return qRgb(sums[0] / n, sums[1] / n, sums[2] / n);
        };
        int worst = 0;
        const auto compareCell = [&](int column, int row) {
            const QRgb p = frame.image.pixel(column, row);
            const QRgb q = cellMean(column, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        };
        for (int row = 0; row < scaled.height(); ++row) compareCell(scaled.width() - 1, row);
        for (int column = 0; column < scaled.width(); ++column)
            compareCell(column, scaled.height() - 1);
        EXPECT_LE(worst, 12);
        for (const QRect& part : parts) {
            SCOPED_TRACE(testing::Message() << "part at " << part.x() << "," << part.y() << " "
                                            << part.width() << "x" << part.height());
            const JpegRegion got = decodeJpegRegion(device, part, shrink);
            ASSERT_EQ(got.verdict, JpegRegionVerdict::Decoded);
            const QRect expected(QPoint(part.x() / shrink, part.y() / shrink),
                                 QPoint(dividedUp(part.x() + part.width(), shrink) - 1,
                                        dividedUp(part.y() + part.height(), shrink) - 1));
            ASSERT_EQ(got.image.size(), expected.size());
            const int difference = largestDifference(got.image, frame.image.copy(expected));
            EXPECT_GE(difference, 0);
            EXPECT_LE(difference, 2);
        }
    }
}

// A header claiming far more pixels than the file holds costs no more than the part asked for.
TEST_F(PictureRegionTest, AHugeClaimedJpegGivesItsPartOrARefusal) {
    QByteArray jpeg = encoded(waves(64, 64), "JPEG", 90);
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    // Height and width of the frame header: 40000 x 40000.
    jpeg[frame + 5] = char(0x9C);
    jpeg[frame + 6] = char(0x40);
    jpeg[frame + 7] = char(0x9C);
    jpeg[frame + 8] = char(0x40);
    const FileName file = path(QStringLiteral("huge.jpg"));
    writeFile(file, jpeg);
    const LoadedPicture got =
        platform.loadRegion(file, QRect(20000, 20000, 256, 256), QSize(256, 256));
    if (got.error == ErrorNumber::Success) {
        EXPECT_EQ(got.naturalSize, QSize(40000, 40000));
        EXPECT_EQ(got.image.size(), QSize(256, 256));
    } else {
        EXPECT_EQ(got.error, ErrorNumber::InvalidPicture);
    }
}

// libjpeg keeps every coefficient of a progressive picture, whatever part is asked for: past
// their bound a part at 1:1 is declined, at once and with its reason, and the picture still
// previews from its block averages. Within it the part is decoded.
TEST_F(PictureRegionTest, AProgressiveJpegWhoseCoefficientsPassTheirBoundIsDeclinedAt1To1) {
    const FileName huge = path(QStringLiteral("huge-progressive.jpg"));
    writeFile(huge, test::jpegClaiming(true, 16000, 16000));
    for (int time = 0; time < 3; ++time) {
        const LoadedPicture part =
            platform.loadRegion(huge, QRect(8000, 8000, 256, 256), QSize(256, 256));
        EXPECT_EQ(part.error, ErrorNumber::TooLargeAtActualSize);
        EXPECT_EQ(part.naturalSize, QSize(16000, 16000));
        EXPECT_TRUE(part.image.isNull());
    }
    const LoadedPicture preview = platform.loadPicture(huge, [](QSize) { return QSize(273, 273); });
    ASSERT_EQ(preview.error, ErrorNumber::Success);
    EXPECT_EQ(preview.image.size(), QSize(273, 273));

    const FileName small = path(QStringLiteral("progressive.jpg"));
    writeFile(small, test::progressiveJpeg(waves(400, 300)));
    const LoadedPicture part = platform.loadRegion(small, QRect(100, 100, 64, 64), QSize(64, 64));
    ASSERT_EQ(part.error, ErrorNumber::Success);
    EXPECT_EQ(part.image.size(), QSize(64, 64));
}

}  // namespace
}  // namespace zubrik
