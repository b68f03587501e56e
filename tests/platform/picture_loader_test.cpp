// SPDX-License-Identifier: MIT
// Picture loading: natural size from the file, decoded at the size asked for, refusals clean.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include "platform/pictures/jpeg_coding.h"
#include "platform/pictures/jpeg_dc_preview.h"
#include "platform/pictures/jpeg_scan_count.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/platform_test.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::writeFile;

// Feeds encoded and hand-made picture bytes to the picture loader and to the functions that read a
// JPEG's coding, scan count and block-average preview. Small builders make the bytes, some with
// headers that claim more than the data holds. Loader tests write them to a file and pass a
// callback that receives the natural size and answers with the wanted one; some also record
// whether it ran, which tells how far a refused file got. The JPEG function tests read from an
// open buffer instead. The allocation limit belongs to the whole process, so a test that lowers it
// must put it back.
const QRgb kColour = qRgb(220, 30, 40);

// A GIF of one colour.
QByteArray gifBytes(int width, int height, int headerWidth = 0, int headerHeight = 0) {
    // Pixel index 0 is used throughout and the palette answers with the one colour. A non-zero
    // header width makes the header claim another size than the image data: gifBytes(1, 1, 60000,
    // 60000) is one pixel posing as 3.6 gigapixels.
    return test::gifBytes(
        width, height, [](int) { return kColour; }, [](int, int) { return 0; },
        headerWidth ? QSize(headerWidth, headerHeight) : QSize());
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return bytes;
}

QImage solid(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kColour);
    return image;
}

// A JPEG whose EXIF orientation says "turn 90 degrees clockwise to show".
QByteArray jpegTurnedSideways(int storedWidth, int storedHeight) {
    const QByteArray jpeg = encoded(solid(storedWidth, storedHeight), "JPEG");
    // The lengths are passed explicitly because these literals hold zero bytes, at which a plain C
    // string would end.
    QByteArray exif("Exif\0\0", 6);
    exif.append("MM\0\x2a\0\0\0\x08", 8);        // big-endian TIFF header, first IFD at 8
    exif.append("\0\x01", 2);                    // one entry
    exif.append("\x01\x12\0\x03\0\0\0\x01", 8);  // Orientation, SHORT, count 1
    exif.append("\0\x06\0\0", 4);                // value 6
    exif.append("\0\0\0\0", 4);                  // no next IFD
    QByteArray segment("\xff\xe1", 2);
    // A JPEG segment's length counts its own two bytes but not the marker. The block here is 6 + 8
    // + 2 + 8 + 4 + 4 = 32 bytes, so 34 is written, high byte first.
    const quint16 length = qToBigEndian<quint16>(static_cast<quint16>(exif.size() + 2));
    segment.append(reinterpret_cast<const char*>(&length), 2);
    segment.append(exif);
    return jpeg.left(2) + segment + jpeg.mid(2);  // right after the start-of-image marker
}

// A BMP header claiming a huge picture, with no pixels behind it.
QByteArray bmpBombHeader(int width, int height) {
    // 54 bytes are the 14-byte file header and the 40-byte info header. The file size and the
    // pixel offset are both set to 54, so the pixel data would begin exactly where the file ends.
    QByteArray out(54, '\0');
    const auto put32 = [&out](int at, quint32 value) { qToLittleEndian(value, out.data() + at); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<quint32>(width));
    put32(22, static_cast<quint32>(height));
    qToLittleEndian<quint16>(1, out.data() + 26);
    qToLittleEndian<quint16>(24, out.data() + 28);
    return out;
}

// JPEG is lossy, so each channel may be off by up to 23: a red of 197 to 243 passes for 220.
bool looksLikeTheColour(QRgb pixel) {
    return qAbs(qRed(pixel) - qRed(kColour)) < 24 && qAbs(qGreen(pixel) - qGreen(kColour)) < 24 &&
           qAbs(qBlue(pixel) - qBlue(kColour)) < 24;
}

using PictureLoaderTest = test::PlatformTest;

TEST_F(PictureLoaderTest, EachFormatLoadsWithItsNaturalSizeAndAtTheAskedSize) {
    writeFile(path("photo.jpg"), encoded(solid(300, 200), "JPEG"));
    writeFile(path("picture.bmp"), encoded(solid(120, 90), "BMP"));
    writeFile(path("anim.gif"), gifBytes(15, 7));
    // The name says JPEG and the bytes are PNG: the format has to be found from the content, not
    // from the extension.
    writeFile(path("png named.jpg"), encoded(solid(64, 48), "PNG"));
    const struct {
        const char* name;
        QSize natural;
    } cases[] = {
        {"photo.jpg", {300, 200}},
        {"picture.bmp", {120, 90}},
        {"anim.gif", {15, 7}},
        {"png named.jpg", {64, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sizes cover no scaling, a fixed small box and an enlargement beyond each natural
        // size. They need not keep the proportions: 300 x 200 asked for at 600 x 280 must come out
        // at exactly 600 x 280. For the 15 x 7 GIF even 40 x 30 is an enlargement.
        for (const QSize asked : {c.natural, QSize(40, 30), QSize(600, 280)}) {
            QSize seen;
            const LoadedPicture picture = platform.loadPicture(path(c.name), [&](QSize natural) {
                seen = natural;
                return asked;
            });
            ASSERT_EQ(picture.error, ErrorNumber::Success);
            EXPECT_EQ(seen, c.natural);
            EXPECT_EQ(picture.naturalSize, c.natural);
            EXPECT_EQ(picture.image.size(), asked);
            // The middle pixel shows that real content was decoded, which a blank image of the
            // right size would not.
            EXPECT_TRUE(
                looksLikeTheColour(picture.image.pixel(asked.width() / 2, asked.height() / 2)));
        }
    }
}

// A default QSize is invalid (-1 x -1), which the loader must take as "no wish" and not as a size
// to scale to. JPEG and GIF are both tried.
TEST_F(PictureLoaderTest, WithoutAUsableAskedSizeThePictureComesAtItsNaturalSize) {
    writeFile(path("photo.jpg"), encoded(solid(30, 20), "JPEG"));
    writeFile(path("anim.gif"), gifBytes(5, 3));
    for (const char* name : {"photo.jpg", "anim.gif"}) {
        const LoadedPicture picture =
            platform.loadPicture(path(name), [](QSize) { return QSize(); });
        ASSERT_EQ(picture.error, ErrorNumber::Success) << name;
        EXPECT_EQ(picture.image.size(), picture.naturalSize) << name;
    }
}

TEST_F(PictureLoaderTest, AnOrientedPhotoReportsItsUprightSize) {
    // Stored as 300 x 200 and shown turned, so the callback and the result both deal in 200 x 300.
    // The smaller request of 60 x 90 is in upright terms too; scaling before the turn without
    // swapping the sides would give 90 x 60.
    writeFile(path("turned.jpg"), jpegTurnedSideways(300, 200));

    const LoadedPicture natural =
        platform.loadPicture(path("turned.jpg"), [](QSize n) { return n; });
    const LoadedPicture small =
        platform.loadPicture(path("turned.jpg"), [](QSize) { return QSize(60, 90); });

    ASSERT_EQ(natural.error, ErrorNumber::Success);
    EXPECT_EQ(natural.naturalSize, QSize(200, 300));
    EXPECT_EQ(natural.image.size(), QSize(200, 300));
    ASSERT_EQ(small.error, ErrorNumber::Success);
    EXPECT_EQ(small.naturalSize, QSize(200, 300));
    EXPECT_EQ(small.image.size(), QSize(60, 90));
}

TEST_F(PictureLoaderTest, ABmpStoredTopDownLoadsUpright) {
    QImage image = solid(40, 20);
    // One blue pixel marks the top left corner, so an upside-down result can be told from an
    // upright one.
    image.setPixel(0, 0, qRgb(0, 0, 255));
    QByteArray bmp = encoded(image, "BMP");
    // Flip to top-down storage: negative height, rows reversed.
    const qint32 height = qFromLittleEndian<qint32>(bmp.constData() + 22);
    qToLittleEndian<qint32>(-height, bmp.data() + 22);
    // The header names the place where the pixels begin, so everything before it is kept as it is,
    // whatever its length.
    const qint32 offset = qFromLittleEndian<qint32>(bmp.constData() + 10);
    const int row = 40 * 3;  // 24 bits, already a multiple of 4
    QByteArray flipped = bmp.left(offset);
    // A BMP of positive height stores its bottom row first, so the last stored row, y = 19, is the
    // top of the picture and goes out first. With the height negated but the rows left alone, the
    // blue pixel would land in the bottom row.
    for (int y = height - 1; y >= 0; --y) flipped.append(bmp.mid(offset + y * row, row));
    writeFile(path("topdown.bmp"), flipped);

    const LoadedPicture picture =
        platform.loadPicture(path("topdown.bmp"), [](QSize n) { return n; });

    ASSERT_EQ(picture.error, ErrorNumber::Success);
    EXPECT_EQ(picture.naturalSize, QSize(40, 20));
    EXPECT_EQ(picture.image.pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(PictureLoaderTest, WhatIsNotAPictureFailsCleanly) {
    writeFile(path("empty.jpg"), {});
    writeFile(path("noise.jpg"), test::someBytes(4096, 5));
    writeFile(path("text.gif"), "GIF89a but nothing after it");
    // 13 bytes are the GIF signature and the screen descriptor: a size is announced, but no
    // palette or image follows.
    writeFile(path("cut.gif"), gifBytes(15, 7).left(13));
    writeFile(path("bomb.gif"), gifBytes(1, 1, 60000, 60000));
    writeFile(path("bomb.bmp"), bmpBombHeader(60000, 60000));
    // Opening a pipe that has no writer normally blocks, so a loader that opened it like a regular
    // file would hang here.
    test::makeFifo(path("pipe.jpg"));
    ASSERT_TRUE(test::makeFolder(path("folder.jpg")));
    const struct {
        const char* name;
        ErrorNumber expected;
    } cases[] = {
        {"empty.jpg", ErrorNumber::InvalidPicture}, {"noise.jpg", ErrorNumber::InvalidPicture},
        {"text.gif", ErrorNumber::InvalidPicture},  {"cut.gif", ErrorNumber::InvalidPicture},
        {"bomb.gif", ErrorNumber::InvalidPicture},  {"bomb.bmp", ErrorNumber::InvalidPicture},
        {"pipe.jpg", ErrorNumber::PathFileAccess},  {"folder.jpg", ErrorNumber::PathFileAccess},
        {"nothing.jpg", ErrorNumber::FileNotFound}, {"no/where.jpg", ErrorNumber::FileNotFound},
    };
    for (const auto& c : cases) {
        bool asked = false;
        const LoadedPicture picture = platform.loadPicture(path(c.name), [&asked](QSize n) {
            asked = true;
            return n;
        });
        EXPECT_EQ(picture.error, c.expected) << c.name;
        EXPECT_TRUE(picture.image.isNull()) << c.name;
        // A refused file must not reach the size callback, so a caller never sets up a layout for
        // a picture that won't come.
        EXPECT_FALSE(asked) << c.name;
    }
}

// An empty path counts as success with nothing to show. The natural size is 0 x 0, which differs
// from a default QSize, whose sides are -1.
TEST_F(PictureLoaderTest, NoPathGivesTheEmptyPicture) {
    const LoadedPicture picture = platform.loadPicture(FileName(), [](QSize n) { return n; });
    EXPECT_EQ(picture.error, ErrorNumber::Success);
    EXPECT_TRUE(picture.image.isNull());
    EXPECT_EQ(picture.naturalSize, QSize(0, 0));
}

// The allocation limit set at start-up must not stop a real 100-megapixel photo: shown at the
// box size, it is decoded at an eighth of its size.
TEST_F(PictureLoaderTest, AHundredMegapixelJpegPreviews) {
    QImage huge(10000, 10000, QImage::Format_Grayscale8);
    huge.fill(128);
    writeFile(path("huge.jpg"), encoded(huge, "JPEG", 50));
    // Drops about 95 MiB of pixels before the load, so that the source and the decoded picture
    // aren't held together.
    huge = QImage();

    const LoadedPicture picture =
        platform.loadPicture(path("huge.jpg"), [](QSize) { return QSize(273, 273); });

    ASSERT_EQ(picture.error, ErrorNumber::Success);
    EXPECT_EQ(picture.naturalSize, QSize(10000, 10000));
    EXPECT_EQ(picture.image.size(), QSize(273, 273));
}

// A small JPEG whose frame header claims another size: the data stays that of the small one.
QByteArray jpegClaiming(bool progressive, int width, int height) {
    return test::jpegClaiming(progressive, width, height, kColour);
}

TEST(JpegCodingTest, TheFrameMarkerTellsSequentialFromProgressive) {
    struct Case {
        const char* name;
        QByteArray bytes;
        JpegCoding expected;
    };
    // Sequential and progressive are told apart by the frame marker alone, so the hand-written
    // cases can stop right after it. The Unknown cases end before a frame is found: one segment
    // announces 16 bytes with nothing behind its length, another announces 65,520.
    const std::vector<Case> cases{
        {"baseline", jpegClaiming(false, 64, 48), JpegCoding::Sequential},
        {"progressive", jpegClaiming(true, 64, 48), JpegCoding::Progressive},
        {"fill bytes before the frame", QByteArray::fromHex("ffd8ffffffc0000b08"),
         JpegCoding::Sequential},
        {"arithmetic progressive", QByteArray::fromHex("ffd8ffca000b08"), JpegCoding::Progressive},
        {"tables only", QByteArray::fromHex("ffd8ffc4000400ffd9"), JpegCoding::Unknown},
        {"cut in a segment", QByteArray::fromHex("ffd8ffe00010"), JpegCoding::Unknown},
        {"a length running off the end", QByteArray::fromHex("ffd8ffe0fff0"), JpegCoding::Unknown},
        {"not a JPEG", QByteArray("GIF89a"), JpegCoding::Unknown},
        {"empty", QByteArray(), JpegCoding::Unknown},
    };
    for (const Case& c : cases) {
        // A buffer needs a byte array it may change, and the cases are const, so each one is
        // copied first.
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(jpegCoding(buffer), c.expected) << c.name;
    }
}

// Past the allocation limit a JPEG of up to a gigapixel previews: a sequential one decoded at an
// eighth a row of blocks at a time, a progressive one from its block averages.
TEST_F(PictureLoaderTest, BeyondTheLimitAJpegUpToAGigapixelPreviews) {
    struct Case {
        const char* name;
        bool progressive;
        int width, height;
        bool shown;
    };
    // 14000 x 12000 is 168 megapixels, or about 641 MiB at 32 bits; 40000 x 30000 is 1.2
    // gigapixels, past the bound. The coded data behind each claim is still that of 64 x 48
    // pixels, so decoding has to get by with data that ends early, and only the sizes are checked,
    // not the colours.
    const std::vector<Case> cases{
        {"sequential panorama", false, 14000, 12000, true},
        {"progressive panorama", true, 14000, 12000, true},
        {"sequential past a gigapixel", false, 40000, 30000, false},
        {"progressive past a gigapixel", true, 40000, 30000, false},
    };
    for (const Case& c : cases) {
        writeFile(path("claim.jpg"), jpegClaiming(c.progressive, c.width, c.height));
        const LoadedPicture picture =
            platform.loadPicture(path("claim.jpg"), [](QSize) { return QSize(273, 234); });
        // Only success or failure is compared, so the test doesn't fix which error a picture past
        // the bound gives.
        EXPECT_EQ(picture.error == ErrorNumber::Success, c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(picture.naturalSize, QSize(c.width, c.height)) << c.name;
            EXPECT_EQ(picture.image.size(), QSize(273, 234)) << c.name;
        }
    }
}

QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // At 64 x 48 the channels peak at 252, 235 and 220, so none passes 255. A picture wider
        // than 64 pixels would wrap its red back to 0.
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
    }
    return image;
}

TEST(JpegScanCountTest, CountsTheScansByTheirMarkersOnly) {
    const QByteArray progressive = test::progressiveJpeg(gradient(64, 48));
    QImage grey = gradient(64, 48).convertToFormat(QImage::Format_Grayscale8);
    const QByteArray greyProgressive = test::progressiveJpeg(grey);
    struct Case {
        const char* name;
        QByteArray bytes;
        int expected;
    };
    // In the hand-written case the first segment's length of 6 covers ffdaffda, which is payload
    // and not two scans. Then a scan opens; ff00 and ffd3 belong to its data, and the ffff before
    // the next ffda is fill. The second scan's data, 78, ends at the table segment ffc4; the stray
    // 1234 is passed over, and a third scan follows with no data. That makes 3. Elsewhere, a scan
    // behind the end marker or one with a cut header counts as none.
    const std::vector<Case> cases{
        {"baseline", encoded(gradient(64, 48), "JPEG"), 1},
        {"progressive, libjpeg's script for colour", progressive, 10},
        {"progressive grey", greyProgressive, 6},
        {"one scan twice more", test::withSmallestScanRepeated(progressive, 2), 12},
        {"a scan repeated 10,000 times: counting stops past the bound",
         test::withSmallestScanRepeated(progressive, 10000), kMostJpegScans + 1},
        // Two scans whose coded data holds a coded 0xFF, a restart marker and fill bytes; a
        // segment that holds the scan marker's bytes; stray bytes between segments.
        {"coded data and segments that look like scans",
         QByteArray::fromHex("ffd8"
                             "ffe10006ffdaffda"
                             "ffda000400"
                             "0012ff0034ffd356ffff"
                             "ffda00040000"
                             "78"
                             "ffc4000400"
                             "00"
                             "1234"
                             "ffda00040000"
                             "ffd9"),
         3},
        {"nothing after the end", QByteArray::fromHex("ffd8ffd9ffda00040000"), 0},
        {"cut in a scan header", QByteArray::fromHex("ffd8ffda00"), 0},
        {"not a JPEG", QByteArray("GIF89a"), 0},
        {"empty", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // Counting gives up one past the bound, so 10,000 repeats cost no more than the first
        // scans do, and the result still tells "too many" from "just enough".
        EXPECT_EQ(jpegScanCount(buffer), c.expected) << c.name;
    }
}

// A JPEG of more scans than any encoder writes is refused before it is decoded; one within
// the bound still shows.
TEST_F(PictureLoaderTest, AJpegWithARepeatedScanIsRefusedUnlessWithinTheBound) {
    const QByteArray progressive = test::progressiveJpeg(gradient(64, 48));
    // The source has 10 scans of its own, so kMostJpegScans - 10 extra ones land exactly on the
    // bound, which is still shown, and one more goes past it.
    const struct {
        const char* name;
        int extra;
        bool shown;
    } cases[] = {
        {"10 scans", 0, true},
        {"256 scans", kMostJpegScans - 10, true},
        {"257 scans", kMostJpegScans - 9, false},
        {"10,010 scans", 10000, false},
    };
    for (const auto& c : cases) {
        writeFile(path("scans.jpg"), test::withSmallestScanRepeated(progressive, c.extra));
        bool asked = false;
        const LoadedPicture picture = platform.loadPicture(path("scans.jpg"), [&asked](QSize n) {
            asked = true;
            return n;
        });
        EXPECT_EQ(picture.error == ErrorNumber::Success, c.shown) << c.name;
        // For a refused file the callback must stay unasked: the scans are counted before any size
        // is settled.
        EXPECT_EQ(asked, c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(picture.image.size(), QSize(64, 48)) << c.name;
        } else {
            EXPECT_EQ(picture.error, ErrorNumber::InvalidPicture) << c.name;
        }
    }
}

}  // namespace
}  // namespace zubrik

namespace zubrik {
namespace {

// The allocation limit lowered for one test, so that a small file stands for a huge one.
class LoweredAllocationLimit {
public:
    // The old limit is read in the initialiser, before the body replaces it; the other way round,
    // the destructor would restore the lowered value.
    explicit LoweredAllocationLimit(int megabytes) : before_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(megabytes);
    }
    // A copy would restore the limit at the end of its own life, while the original still relies
    // on the lowered one.
    LoweredAllocationLimit(const LoweredAllocationLimit&) = delete;
    LoweredAllocationLimit& operator=(const LoweredAllocationLimit&) = delete;
    // Runs however the scope is left, so later tests in the same process get the usual limit back.
    ~LoweredAllocationLimit() { QImageReader::setAllocationLimit(before_); }

private:
    int before_;
};

// The mean difference of the colour channels of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b) {
    // Both pictures must have the same size and at least one pixel: the loops follow the first
    // one's size, and the pixel count is the divisor. The result is on the 0 to 255 scale, so
    // pictures whose channels all differ by 2 give 2.0. Reading through pixel() gives RGB for grey
    // pictures as well.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum +=
                qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

QImage shapes(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A disc of radius height / 4, centred a third across and halfway down, lies on a
            // smooth gradient. At 1603 x 1201 it has radius 300 around (534, 600). Its hard edge
            // shows misplaced blocks, and the gradient shows wrong averages or a turned picture.
            const bool disc =
                (x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) <
                (height / 4) * (height / 4);
            image.setPixel(x, y,
                           disc ? qRgb(230, 200, 40) : qRgb(x * 255 / width, y * 255 / height, 90));
        }
    }
    return image;
}

// The JPEG with the EXIF orientation "turn 90 degrees clockwise to show" put in.
QByteArray turnedSideways(const QByteArray& jpeg) {
    // The donor's own picture is thrown away; only its orientation segment is used, which sits
    // right behind the two-byte start marker.
    const QByteArray donor = jpegTurnedSideways(8, 8);
    // The length is the big-endian pair behind the marker. Plain char may be signed, so the casts
    // keep a byte of 0x80 or more from turning negative. Here it is 34, and with the two marker
    // bytes 36 bytes are copied.
    const int length =
        (static_cast<unsigned char>(donor[4]) << 8) | static_cast<unsigned char>(donor[5]);
    return jpeg.left(2) + donor.mid(2, 2 + length) + jpeg.mid(2);
}

// A progressive JPEG past the limit looks as the whole decode, shrunk, does: colour, grey, cut
// at no block edge, and turned by its orientation.
TEST_F(PictureLoaderTest, AProgressiveJpegPastTheLimitPreviewsAsTheWholeDecodeLooks) {
    // 1603 is 200 x 8 + 3 and 1201 is 150 x 8 + 1, so the last column and row of blocks are only
    // partly picture. Treating them as full blocks would stretch the preview slightly against the
    // whole decode.
    const QImage colour = shapes(1603, 1201, QImage::Format_RGB32);
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize natural;
    };
    const std::vector<Case> cases{
        {"colour", test::progressiveJpeg(colour), QSize(1603, 1201)},
        {"grey", test::progressiveJpeg(shapes(1603, 1201, QImage::Format_Grayscale8)),
         QSize(1603, 1201)},
        {"turned sideways", turnedSideways(test::progressiveJpeg(colour)), QSize(1201, 1603)},
    };
    const auto sizeFor = [](QSize natural) {
        // Fits the picture into 200 x 200, giving 200 x 149 for the landscape cases. One pixel per
        // block is 201 x 151, so the preview has just enough detail and needs hardly any
        // shrinking.
        return natural.scaled(200, 200, Qt::KeepAspectRatio);
    };
    for (const Case& c : cases) {
        writeFile(path("big.jpg"), c.bytes);
        // The reference is loaded under the usual limit, so it must come before the limit is
        // lowered.
        const LoadedPicture whole = platform.loadPicture(path("big.jpg"), sizeFor);
        ASSERT_EQ(whole.error, ErrorNumber::Success) << c.name;
        // Declared outside the block so that it outlives the lowered limit, which ends with the
        // inner braces and doesn't touch the next case's reference.
        LoadedPicture preview;
        {
            const LoweredAllocationLimit lowered(4);  // 1603 x 1201 at 32 bits is 7.3 MiB
            preview = platform.loadPicture(path("big.jpg"), sizeFor);
        }
        ASSERT_EQ(preview.error, ErrorNumber::Success) << c.name;
        EXPECT_EQ(preview.naturalSize, c.natural) << c.name;
        // Stops the test on unequal sizes, because the comparison after it would read outside the
        // smaller picture.
        ASSERT_EQ(preview.image.size(), whole.image.size()) << c.name;
        EXPECT_LT(meanDifference(preview.image, whole.image), 2.0) << c.name;
    }
}

TEST(JpegDcPreviewTest, ReadsOnlyProgressiveHuffmanPicturesAndRefusesCutOnes) {
    const QImage picture = shapes(64, 48, QImage::Format_RGB32);
    const QByteArray progressive = test::progressiveJpeg(picture);
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;  // 0 x 0: refused
        // The bound is inclusive: 64 x 48 is 3072 pixels, so a bound of 3072 lets the picture
        // through and 3071 refuses it.
        qint64 mostPixels = qint64{64} * 48;
    };
    // The preview has one pixel for each 8 x 8 block, so 64 x 48 gives 8 x 6. The baseline file
    // holds the same picture and is refused for its coding alone. The cut file keeps its headers
    // but stops before the first scan marker, so there are no averages to read.
    const std::vector<Case> cases{
        {"progressive", progressive, QSize(8, 6)},
        {"progressive of a pixel more than allowed", progressive, QSize(0, 0), qint64{64} * 48 - 1},
        {"baseline", encoded(picture, "JPEG"), QSize(0, 0)},
        {"cut before the first scan", progressive.left(progressive.indexOf("\xFF\xDA")),
         QSize(0, 0)},
        {"not a JPEG", QByteArray("GIF89a"), QSize(0, 0)},
        {"empty", QByteArray(), QSize(0, 0)},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // A refusal comes back as a null image, whose size is 0 x 0, so one comparison covers both
        // outcomes.
        EXPECT_EQ(jpegDcPreview(buffer, c.mostPixels).size(), c.size) << c.name;
    }
}

}  // namespace
}  // namespace zubrik
