// SPDX-License-Identifier: MIT
// The memory a progressive JPEG's decode takes: libjpeg keeps the coefficients of the whole
// picture, and the count made from the frame header is the one libjpeg lays out.
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/pictures/jpeg_coding.h"
#include "platform/pictures/jpeg_region.h"
#include "tests/support/jpeg_bytes.h"

namespace zubrik {
namespace {

QImage stripes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF));
        }
    }
    return image;
}

JpegFrame frameOf(QByteArray bytes) {
    QBuffer buffer(&bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    return jpegFrame(buffer);
}

JpegRegionVerdict decodedWithin(QByteArray bytes, QRect part, int shrink, qint64 mostBytes) {
    QBuffer buffer(&bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    return decodeJpegRegion(buffer, part, shrink, mostBytes).verdict;
}

// libjpeg refuses a decode whose whole-picture arrays pass its memory bound before it
// allocates them: with the bound at the count it refuses (the little it holds already counts
// too), with a megabyte more it decodes. So the count is what it lays out, within that
// megabyte, whatever part and scale are asked for.
TEST(JpegCoefficientsTest, TheBytesCountedAreWhatLibjpegLaysOutForAProgressiveDecode) {
    struct Case {
        const char* name;
        int width;
        int height;
        int across;
        int down;
        bool grey;
    };
    const Case cases[] = {
        {"4:2:0", 1000, 750, 2, 2, false}, {"4:2:0, odd size", 333, 257, 2, 2, false},
        {"4:2:2", 640, 480, 2, 1, false},  {"4:4:4", 1000, 750, 1, 1, false},
        {"4:4:0", 500, 371, 1, 2, false},  {"grey", 1000, 750, 1, 1, true},
    };
    constexpr qint64 kMegabyte = qint64{1024} * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg =
            test::progressiveJpegSampled(stripes(c.width, c.height), c.across, c.down, c.grey);
        const JpegFrame frame = frameOf(jpeg);
        ASSERT_EQ(frame.coding, JpegCoding::Progressive);
        ASSERT_EQ(frame.size, QSize(c.width, c.height));
        const qint64 counted = wholeCoefficientBytes(frame);
        // At least two bytes for each coefficient of each pixel's luma.
        ASSERT_GE(counted, qint64(c.width) * c.height * 2);
        for (const QRect part : {QRect(0, 0, c.width, c.height), QRect(c.width / 2, 10, 40, 30)}) {
            for (const int shrink : {1, 8}) {
                EXPECT_EQ(decodedWithin(jpeg, part, shrink, counted), JpegRegionVerdict::TooLarge)
                    << part.x() << " at 1/" << shrink;
                EXPECT_EQ(decodedWithin(jpeg, part, shrink, counted + kMegabyte),
                          JpegRegionVerdict::Decoded)
                    << part.x() << " at 1/" << shrink;
            }
        }
    }
    // A sequential picture keeps no whole-picture arrays: the least bound passes it.
    const QByteArray sequential = test::jpegClaiming(false, 64, 48);
    EXPECT_EQ(wholeCoefficientBytes(frameOf(sequential)), 0);
    EXPECT_EQ(decodedWithin(sequential, QRect(0, 0, 64, 48), 1, 1), JpegRegionVerdict::Decoded);
}

// The count needs only the frame header, so a decode too large is declined before anything is
// allocated, whatever the file holds.
TEST(JpegCoefficientsTest, AFramesCoefficientsAreCountedFromItsHeaderAlone) {
    struct Case {
        QByteArray jpeg;
        qint64 bytes;
    };
    const Case cases[] = {
        // Qt's writer samples at 4:2:0: luma 2000 x 2000 blocks, each chroma 1000 x 1000.
        {test::jpegClaiming(true, 16000, 16000), 768'000'000},
        {test::jpegClaiming(true, 12000, 12000), 432'000'000},
        // 1001 blocks across and 2 down, rounded up to whole 2 x 2 units: 1002 x 2.
        {test::jpegClaiming(true, 8001, 9), qint64{1002 * 2 + 2 * 501 * 1} * 128},
        {test::jpegClaiming(false, 16000, 16000), 0},
        {QByteArray::fromHex("ffd8ffc4000400ffd9"), -1},  // no frame
        {QByteArray("GIF89a"), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wholeCoefficientBytes(frameOf(c.jpeg)), c.bytes) << c.jpeg.size();
    }
    EXPECT_GT(768'000'000, kMostJpegCoefficientBytes);
    EXPECT_LE(432'000'000, kMostJpegCoefficientBytes);
}

}  // namespace
}  // namespace zubrik
