// SPDX-License-Identifier: MIT
// A picture whose file ends too early is still shown, and says that it is incomplete; a whole
// one, or one that lacks only bytes that carry no pixel, never does.
#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

#include "platform/pictures/jpeg_scan_count.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/platform_test.h"
#include "tests/support/test_files.h"

namespace zubrik {

static void PrintTo(Completeness completeness, std::ostream* out) {
    *out << (completeness == Completeness::Whole ? "Whole" : "CutShort");
}

namespace {

using test::writeFile;

// Detail everywhere, so that every row of blocks has coded data of its own.
QImage noisy(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(int(random.bounded(256)), (x * 3) % 256, (y * 5) % 256));
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 90));
    return bytes;
}

// Where the coded data of the scan starting at `scan` begins: past its header.
qsizetype scanDataStart(const QByteArray& jpeg, qsizetype scan) {
    const int length = (static_cast<unsigned char>(jpeg[scan + 2]) << 8) |
                       static_cast<unsigned char>(jpeg[scan + 3]);
    return scan + 2 + length;
}

std::vector<qsizetype> scanStarts(const QByteArray& jpeg) {
    std::vector<qsizetype> starts;
    for (qsizetype at = jpeg.indexOf("\xFF\xDA"); at >= 0; at = jpeg.indexOf("\xFF\xDA", at + 2)) {
        starts.push_back(at);
    }
    return starts;
}

constexpr int kWidth = 256;
constexpr int kHeight = 192;

struct Sample {
    const char* name;
    QByteArray bytes;
    Completeness expected;
};

std::vector<Sample> jpegSamples() {
    const QByteArray baseline = encoded(noisy(kWidth, kHeight), "JPEG");
    const QByteArray progressive = test::progressiveJpeg(noisy(kWidth, kHeight));
    const qsizetype sos = baseline.indexOf("\xFF\xDA");
    const qsizetype data = scanDataStart(baseline, sos);
    const qsizetype end = baseline.size() - 2;  // the end-of-image marker
    const std::vector<qsizetype> scans = scanStarts(progressive);
    EXPECT_EQ(scans.size(), 10u);
    const qsizetype lastData = scanDataStart(progressive, scans.back());
    return {
        {"baseline, whole", baseline, Completeness::Whole},
        {"baseline, cut in the middle of the scan data", baseline.left((data + end) / 2),
         Completeness::CutShort},
        {"baseline, cut a tenth into the scan data", baseline.left(data + (end - data) / 10),
         Completeness::CutShort},
        {"baseline, cut just after the scan's header", baseline.left(data), Completeness::CutShort},
        // libjpeg warns of the early end here too, but every block is decoded from the file's
        // own data: the picture shows whole, and nothing is missing the user could see.
        {"baseline, missing only the end marker", baseline.left(end), Completeness::Whole},
        // Data after the end marker (a phone's video, an editor's trailer) is no picture data.
        {"baseline with bytes after its end", baseline + test::someBytes(3000, 5),
         Completeness::Whole},
        {"progressive, whole", progressive, Completeness::Whole},
        {"progressive, cut in the middle", progressive.left(progressive.size() / 2),
         Completeness::CutShort},
        {"progressive, cut in its last scan",
         progressive.left((lastData + progressive.size() - 2) / 2), Completeness::CutShort},
        // Every block is there, but its finer detail is not: the last scans never came.
        {"progressive, cut just before a scan", progressive.left(scans[6]), Completeness::CutShort},
        {"progressive, missing only the end marker", progressive.chopped(2), Completeness::Whole},
    };
}

// A 16 x 16 picture of noise, arithmetic-coded (as libjpeg's cjpeg -arithmetic writes it):
// Qt's writer cannot make one. Its scan's coded data runs from byte 203 to the end marker.
QByteArray arithmeticJpeg() {
    return QByteArray::fromHex(
        "ffd8ffe000104a46494600010100000100010000ffdb004300080606070605080707070909080a0c140d0c0b"
        "0b0c1912130f141d1a1f1e1d1a1c1c20242e2720222c231c1c2837292c30313434341f27393d38323c2e3334"
        "32ffdb0043010909090c0b0c180d0d1832211c21323232323232323232323232323232323232323232323232"
        "3232323232323232323232323232323232323232323232323232ffc900110800100010030122000211010311"
        "01ffcc000a0010100501101105ffda000c03010002110311003f00fe725644f1966817b3b27a9bdfb955ba3f"
        "9d27d550805e9b468c87a4d225df041da2a3f59d42f521c03bab62937b83bf314979ff00f2d446356de0ff00"
        "438a2861806795e503d1b1df0102c204920276dcf523b70c046a562f16ad8b0ea86831ca8016b01f8a75a16f"
        "db1ee74782c47e512819625d35a543da26b3e5395fa314f1ecb80dbaa187ea4126b9afc4ad61b16e3847d4d4"
        "7b32dd502b66125ef5c3c4948589e44426c4a2a9b4ffd9");
}

using CutShortPictureTest = test::PlatformTest;

// Each asked size takes another way through the decoder: 1:1 and a size of no DCT scale
// through Qt's reader, an exact half and eighth through libjpeg's own scaling.
TEST_F(CutShortPictureTest, AJpegCutShortShowsWhatItHasAndSaysSo) {
    const std::vector<QSize> sizes{
        {kWidth, kHeight}, {kWidth / 2, kHeight / 2}, {kWidth / 8, kHeight / 8}, {100, 75}};
    for (const Sample& sample : jpegSamples()) {
        writeFile(path(QStringLiteral("picture.jpg")), sample.bytes);
        for (const QSize asked : sizes) {
            SCOPED_TRACE(testing::Message()
                         << sample.name << " at " << asked.width() << "x" << asked.height());
            const LoadedPicture picture = platform.loadPicture(path(QStringLiteral("picture.jpg")),
                                                               [&](QSize) { return asked; });
            ASSERT_EQ(picture.error, ErrorNumber::Success);
            EXPECT_EQ(picture.naturalSize, QSize(kWidth, kHeight));
            EXPECT_EQ(picture.image.size(), asked);
            EXPECT_EQ(picture.completeness, sample.expected);
        }
    }
}

// The arithmetic decoder gives no warning when it takes zeros past the end: a file of that
// coding that ends without its end marker is taken as cut short, even if only that is missing.
TEST_F(CutShortPictureTest, AnArithmeticCodedJpegCutShortSaysSo) {
    const QByteArray jpeg = arithmeticJpeg();
    const Sample samples[] = {
        {"whole", jpeg, Completeness::Whole},
        {"cut in the middle of the scan data", jpeg.left((203 + jpeg.size()) / 2),
         Completeness::CutShort},
        {"missing only the end marker", jpeg.chopped(2), Completeness::CutShort},
    };
    for (const Sample& sample : samples) {
        writeFile(path(QStringLiteral("picture.jpg")), sample.bytes);
        for (const QSize asked : {QSize(16, 16), QSize(8, 8), QSize(10, 10)}) {
            SCOPED_TRACE(testing::Message() << sample.name << " at " << asked.width());
            const LoadedPicture picture = platform.loadPicture(path(QStringLiteral("picture.jpg")),
                                                               [&](QSize) { return asked; });
            ASSERT_EQ(picture.error, ErrorNumber::Success);
            EXPECT_EQ(picture.image.size(), asked);
            EXPECT_EQ(picture.completeness, sample.expected);
        }
    }
}

TEST_F(CutShortPictureTest, TheWalkTellsWhetherItReachedTheEndMarker) {
    const QByteArray baseline = encoded(noisy(64, 48), "JPEG");
    const struct {
        const char* name;
        QByteArray bytes;
        bool ended;
    } cases[] = {
        {"whole", baseline, true},
        {"missing the end marker", baseline.chopped(2), false},
        {"cut in the scan", baseline.left(baseline.size() * 3 / 4), false},
        {"cut in a segment's length", QByteArray::fromHex("ffd8ffe100"), false},
        {"the end's first byte only", baseline.chopped(1), false},
        {"not a JPEG", QByteArray("BM"), false},
    };
    for (const auto& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(walkJpeg(buffer).endMarkerFound, c.ended) << c.name;
    }
}

// Five pixels of three bytes: every row carries one byte of padding.
QByteArray bmpOfRows(int height) {
    test::BmpParts parts;
    parts.width = 5;
    parts.height = height;
    QByteArray rows;
    for (int y = 0; y < height; ++y) rows += test::someBytes(15, unsigned(y)) + '\0';
    parts.pixels = rows;
    return test::bmpBytes(parts);
}

// An 8-bit run-length picture of four rows of eight: a run and an end of line each, then the
// end of the picture.
QByteArray runLengthBmp(bool withEnd) {
    test::BmpParts parts;
    parts.width = 8;
    parts.height = 4;
    parts.bitsPerPixel = 8;
    parts.compression = 1;
    parts.colours = {qRgb(0, 0, 0), qRgb(200, 40, 40)};
    parts.pixels = QByteArray::fromHex("08010000080100000801000008010000");
    if (withEnd) parts.pixels += QByteArray::fromHex("0001");
    return test::bmpBytes(parts);
}

TEST_F(CutShortPictureTest, ABmpCutShortSaysSo) {
    const QByteArray rows = bmpOfRows(6);
    const QByteArray codes = runLengthBmp(true);
    const Sample samples[] = {
        {"rows, whole", rows, Completeness::Whole},
        {"rows, cut in the third row", rows.chopped(16 * 3 + 7), Completeness::CutShort},
        {"rows, cut by one pixel byte", rows.chopped(2), Completeness::CutShort},
        {"rows, cut at the pixels' start", rows.chopped(qsizetype{16} * 6), Completeness::CutShort},
        {"rows, missing only the last row's padding", rows.chopped(1), Completeness::Whole},
        {"run-length, whole", codes, Completeness::Whole},
        {"run-length, ending by its last end of line", runLengthBmp(false), Completeness::Whole},
        {"run-length, cut in its second end of line", codes.chopped(2 + 4 * 2 + 1),
         Completeness::CutShort},
        {"run-length, cut before its last line", codes.chopped(2 + 4), Completeness::CutShort},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        writeFile(path(QStringLiteral("picture.bmp")), sample.bytes);
        for (const QSize asked : {QSize(), QSize(3, 2)}) {
            const LoadedPicture picture = platform.loadPicture(path(QStringLiteral("picture.bmp")),
                                                               [&](QSize) { return asked; });
            ASSERT_EQ(picture.error, ErrorNumber::Success);
            EXPECT_FALSE(picture.image.isNull());
            EXPECT_EQ(picture.completeness, sample.expected);
        }
    }
}

// A GIF of 20 x 10 pixels, one 9-bit code each: a first frame of 239 bytes of data, in sub-blocks.
QByteArray gifOfCodes() {
    return test::gifBytes(
        20, 10, [](int index) { return qRgb(index, 255 - index, 40); },
        [](int x, int y) { return (x * 7 + y * 3) % 200; });
}

// The frame's data begins after the screen, the 256 colours, the image descriptor and the
// least code size.
constexpr qsizetype kGifFrameData = 13 + 3 * 256 + 10 + 1;

TEST_F(CutShortPictureTest, AGifWhoseFirstFrameIsCutShortSaysSo) {
    const QByteArray gif = gifOfCodes();
    ASSERT_EQ(gif.back(), ';');
    const Sample samples[] = {
        {"whole", gif, Completeness::Whole},
        {"missing only its trailer", gif.chopped(1), Completeness::Whole},
        {"a second frame's start after the first", gif.chopped(1) + QByteArray("\x2c\0\0", 3),
         Completeness::Whole},
        {"cut in the frame's data", gif.left((kGifFrameData + gif.size()) / 2),
         Completeness::CutShort},
        {"cut a few bytes into the frame's data", gif.left(kGifFrameData + 5),
         Completeness::CutShort},
        {"missing the data's terminator", gif.chopped(2), Completeness::CutShort},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        writeFile(path(QStringLiteral("picture.gif")), sample.bytes);
        const LoadedPicture picture = platform.loadPicture(path(QStringLiteral("picture.gif")),
                                                           [](QSize) { return QSize(); });
        ASSERT_EQ(picture.error, ErrorNumber::Success);
        EXPECT_EQ(picture.image.size(), QSize(20, 10));
        EXPECT_EQ(picture.completeness, sample.expected);
    }
}

// The good files of the corpus, as other programs wrote them, are all whole: the BMP suite's
// good ones, and the GIFs that must decode.
TEST_F(CutShortPictureTest, NoGoodCorpusPictureIsTakenAsCutShort) {
    const QDir corpus(QStringLiteral(ZUBRIK_CORPUS_DIR));
    if (!corpus.exists()) GTEST_SKIP() << "no corpus at " << corpus.path().toStdString();
    int seen = 0;
    for (const char* part :
         {"bmpsuite-2.8/g", "image-gif-malformed/samples", "image-gif-malformed/regression"}) {
        QDirIterator files(corpus.filePath(QLatin1String(part)), QDir::Files);
        while (files.hasNext()) {
            const FileName file = FileName::fromText(files.next());
            const LoadedPicture picture = platform.loadPicture(file, [](QSize) { return QSize(); });
            if (picture.error != ErrorNumber::Success) continue;
            ++seen;
            EXPECT_EQ(picture.completeness, Completeness::Whole) << file.toStdString();
        }
    }
    EXPECT_GT(seen, 25);

    // The suite's own file cut in the middle of its pixels.
    const LoadedPicture cut = platform.loadPicture(
        FileName::fromText(corpus.filePath(QStringLiteral("bmpsuite-2.8/b/shortfile.bmp"))),
        [](QSize) { return QSize(); });
    ASSERT_EQ(cut.error, ErrorNumber::Success);
    EXPECT_EQ(cut.completeness, Completeness::CutShort);
}

}  // namespace
}  // namespace zubrik
