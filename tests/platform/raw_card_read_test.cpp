// SPDX-License-Identifier: MIT
// A RAW file on a card that fails while it is read, or is pulled: its preview is refused as
// a faulty picture, and the program goes on. A file read through a memory mapping would end
// the process instead (SIGBUS) where a page cannot be read.
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/exif_bytes.h"
#include "tests/support/failing_volume.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/real_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using namespace test;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr qsizetype kRawDataBytes = qsizetype{400} * 1024;

// Detail everywhere, so that the JPEG spans many pages of the file.
QByteArray noisyJpeg() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) image.setPixel(x, y, random.generate() | 0xFF000000U);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
    return bytes;
}

// A NEF as the camera writes it: IFD0 a reduced copy whose JPEG comes first, the raw data in a
// SubIFD after it.
QByteArray nef(const QByteArray& jpeg) {
    const TiffOrder order = TiffOrder::Intel;
    TiffFile file;
    FileIfd ifd0{{plain(longEntry(kTagNewSubfileType, 1, order)),
                  plain(asciiEntry(kTagMake, "NIKON CORPORATION", order)),
                  ifdOffsets(kTagSubIfds, {1}), blobOffset(kTagJpegOffset, 0),
                  plain(longEntry(kTagJpegLength, std::uint32_t(jpeg.size()), order))},
                 -1};
    FileIfd raw{{plain(longEntry(kTagNewSubfileType, 0, order)),
                 plain(longEntry(kTagImageWidth, 256, order)),
                 plain(longEntry(kTagImageLength, 800, order)),
                 plain(shortEntry(kTagBitsPerSample, 16, order)),
                 plain(shortEntry(kTagCompression, 1, order)), blobOffset(kTagStripOffsets, 1),
                 plain(longEntry(kTagStripByteCounts, std::uint32_t(kRawDataBytes), order))},
                -1};
    file.ifds = {ifd0, raw};
    file.blobs = {jpeg, someBytes(kRawDataBytes, 5)};
    return tiffFile(file);
}

// Where in the file a fault strikes.
enum class Place { Nowhere, InThePreview, InTheRawData };

struct CardCase {
    const char* name;
    bool pageCache;  // read through the kernel's page cache, as the card drivers do: mappable
    const char* fault;
    Place place;
    std::vector<ErrorNumber> expected;  // any of these
};

void PrintTo(const CardCase& c, std::ostream* out) { *out << c.name; }

class RawCardReadTest : public testing::TestWithParam<CardCase> {
protected:
    RealPlatform platform;
};

TEST_P(RawCardReadTest, AReadThatFailsIsAFaultyPictureNotACrash) {
    if (const QString reason = FailingVolume::skipReason(); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    const CardCase& c = GetParam();
    const QByteArray jpeg = noisyJpeg();
    const QByteArray bytes = nef(jpeg);
    const qsizetype jpegAt = bytes.indexOf(jpeg);
    ASSERT_GT(jpegAt, 0);
    const qsizetype rawAt = jpegAt + jpeg.size() + 4096;
    ASSERT_LT(rawAt, bytes.size());
    QStringList faults{QStringLiteral("--files=*.NEF")};
    if (c.pageCache) faults << QStringLiteral("--page-cache");
    if (c.place != Place::Nowhere) {
        const qsizetype at = c.place == Place::InThePreview ? jpegAt + jpeg.size() / 2 : rawAt;
        faults << QLatin1String(c.fault) + QString::number(at);
    }
    FailingVolume volume(faults);
    ASSERT_TRUE(volume.isMounted()) << volume.error().toStdString();
    writeFile(volume.backingPath() + QStringLiteral("/DSC_0001.NEF"), bytes);
    const FileName file = FileName::fromText(volume.path() + QStringLiteral("/DSC_0001.NEF"));
    volume.arm();
    const auto expected = [&](ErrorNumber error) {
        return std::find(c.expected.begin(), c.expected.end(), error) != c.expected.end();
    };
    const LoadedPicture picture =
        platform.loadPicture(file, [](QSize natural) { return natural / 4; });
    EXPECT_TRUE(expected(picture.error)) << int(picture.error);
    const LoadedPicture part = platform.loadRegion(file, QRect(0, 0, 40, 30), QSize(40, 30));
    EXPECT_TRUE(expected(part.error)) << int(part.error);
    const PictureFacts facts = platform.readFacts(file);
    EXPECT_EQ(facts.fileBytes, qint64(bytes.size()));
    if (picture.error == ErrorNumber::Success) {
        EXPECT_EQ(picture.naturalSize, QSize(kWidth, kHeight));
        EXPECT_EQ(picture.image.size(), QSize(kWidth, kHeight) / 4);
        EXPECT_EQ(facts.pixelSize, QSize(kWidth, kHeight));
    } else {
        EXPECT_TRUE(picture.image.isNull());
        EXPECT_FALSE(facts.pixelSize.has_value());
    }
}

constexpr ErrorNumber kShown = ErrorNumber::Success;
constexpr ErrorNumber kFaulty = ErrorNumber::InvalidPicture;
constexpr ErrorNumber kReadError = ErrorNumber::DeviceIo;

// Through the page cache the kernel takes the short read before a failing byte for the end of
// the file: the rest reads as missing, not as an error.
INSTANTIATE_TEST_SUITE_P(
    Faults, RawCardReadTest,
    testing::Values(
        CardCase{"Whole", false, "", Place::Nowhere, {kShown}},
        CardCase{"WholeThroughThePageCache", true, "", Place::Nowhere, {kShown}},
        CardCase{
            "ReadFailsInThePreview", false, "--read-error-at=", Place::InThePreview, {kReadError}},
        CardCase{"ReadFailsInThePreviewThroughThePageCache",
                 true,
                 "--read-error-at=",
                 Place::InThePreview,
                 {kReadError, kFaulty}},
        CardCase{
            "ReadFailsInTheRawData", false, "--read-error-at=", Place::InTheRawData, {kReadError}},
        CardCase{"EndsInThePreview", false, "--end-at=", Place::InThePreview, {kFaulty}},
        CardCase{"EndsInThePreviewThroughThePageCache",
                 true,
                 "--end-at=",
                 Place::InThePreview,
                 {kFaulty}}),
    [](const testing::TestParamInfo<CardCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zubrik
