// SPDX-License-Identifier: MIT
// A RAW file on a card that fails while it is read, or is pulled: its preview is refused as
// a faulty picture, and the program goes on. A file read through a memory mapping would end
// the process instead (SIGBUS) where a page cannot be read.
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/pictures/raw_file_bytes.h"
#include "tests/support/exif_bytes.h"
#include "tests/support/failing_volume.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/real_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using namespace test;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr qsizetype kRawDataBytes = qsizetype{400} * 1024;
constexpr std::uint16_t kTagTileOffsets = 0x0144;
constexpr std::uint16_t kTagTileByteCounts = 0x0145;
constexpr int kTiles = 4;

// Detail everywhere, so that the JPEG spans many pages of the file, and is more than a
// reader would take without looking at it.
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

// How a camera lays its file out.
enum class Layout {
    Nef,  // IFD0 a reduced copy whose JPEG comes first, the raw data a SubIFD's strip
    Cr2,  // IFD0's strip the JPEG, the next IFD's the raw data as a lossless JPEG
    Dng,  // IFD0's JPEG, the raw data a SubIFD's tiles, each a lossless JPEG
};

// The start of a lossless JPEG, as a CR2's or DNG's raw data begins, then its coded data.
QByteArray losslessJpeg(qsizetype size, unsigned seed) {
    const QByteArray start = QByteArray::fromHex("ffd8ffc400040000ffc3000b0e0010002001011100");
    return start + someBytes(size - start.size(), seed);
}

QByteArray longs(const std::vector<std::uint32_t>& values) {
    QByteArray bytes;
    for (const std::uint32_t value : values) {
        for (int shift = 0; shift < 32; shift += 8) bytes.append(char((value >> shift) & 0xFF));
    }
    return bytes;
}

struct Fixture {
    QByteArray bytes;
    QByteArray rawData;      // the first block of it, found in bytes
    qsizetype rawBytes = 0;  // all of it, in one run from there
};

Fixture rawFile(Layout layout, const QByteArray& jpeg) {
    const TiffOrder order = TiffOrder::Intel;
    const auto jpegEntries = [&](std::uint16_t offsetTag, std::uint16_t lengthTag) {
        return std::vector<FileEntry>{
            blobOffset(offsetTag, 0),
            plain(longEntry(lengthTag, std::uint32_t(jpeg.size()), order))};
    };
    const auto rawIfd = [&](std::uint16_t compression, std::vector<FileEntry> data) {
        FileIfd ifd{{plain(longEntry(kTagNewSubfileType, 0, order)),
                     plain(longEntry(kTagImageWidth, 256, order)),
                     plain(longEntry(kTagImageLength, 800, order)),
                     plain(shortEntry(kTagBitsPerSample, 16, order)),
                     plain(shortEntry(kTagCompression, compression, order))},
                    -1};
        ifd.entries.insert(ifd.entries.end(), data.begin(), data.end());
        return ifd;
    };
    TiffFile file;
    switch (layout) {
        case Layout::Nef: {
            FileIfd ifd0{{plain(longEntry(kTagNewSubfileType, 1, order)),
                          plain(asciiEntry(kTagMake, "NIKON CORPORATION", order)),
                          ifdOffsets(kTagSubIfds, {1})},
                         -1};
            const std::vector<FileEntry> preview = jpegEntries(kTagJpegOffset, kTagJpegLength);
            ifd0.entries.insert(ifd0.entries.end(), preview.begin(), preview.end());
            const QByteArray raw = someBytes(kRawDataBytes, 5);
            file.ifds = {ifd0, rawIfd(1, {blobOffset(kTagStripOffsets, 1),
                                          plain(longEntry(kTagStripByteCounts,
                                                          std::uint32_t(raw.size()), order))})};
            file.blobs = {jpeg, raw};
            return {tiffFile(file), raw.left(4096), raw.size()};
        }
        case Layout::Cr2: {
            file.afterHeader = QByteArray("CR\x02\0\0\0\0\0", 8);
            FileIfd ifd0{{plain(asciiEntry(kTagMake, "Canon", order)),
                          plain(shortEntry(kTagCompression, 6, order)),
                          plain(longEntry(kTagImageWidth, kWidth, order)),
                          plain(longEntry(kTagImageLength, kHeight, order))},
                         1};
            const std::vector<FileEntry> preview =
                jpegEntries(kTagStripOffsets, kTagStripByteCounts);
            ifd0.entries.insert(ifd0.entries.end(), preview.begin(), preview.end());
            const QByteArray raw = losslessJpeg(kRawDataBytes, 6);
            file.ifds = {ifd0, rawIfd(6, {blobOffset(kTagStripOffsets, 1),
                                          plain(longEntry(kTagStripByteCounts,
                                                          std::uint32_t(raw.size()), order))})};
            file.blobs = {jpeg, raw};
            return {tiffFile(file), raw.left(4096), raw.size()};
        }
        case Layout::Dng: {
            FileIfd ifd0{
                {plain(longEntry(kTagNewSubfileType, 1, order)),
                 plain(asciiEntry(kTagMake, "Leica", order)), ifdOffsets(kTagSubIfds, {1}),
                 plain(TiffEntry{kTagDngVersion, kTiffByte, 4, QByteArray("\x01\x04\0\0", 4), {}})},
                -1};
            const std::vector<FileEntry> preview = jpegEntries(kTagJpegOffset, kTagJpegLength);
            ifd0.entries.insert(ifd0.entries.end(), preview.begin(), preview.end());
            file.blobs = {jpeg};
            std::vector<int> tiles;
            std::vector<std::uint32_t> sizes;
            for (int i = 0; i < kTiles; ++i) {
                file.blobs.push_back(losslessJpeg(kRawDataBytes / kTiles, 7 + i));
                tiles.push_back(1 + i);
                sizes.push_back(std::uint32_t(kRawDataBytes / kTiles));
            }
            file.ifds = {
                ifd0,
                rawIfd(7, {FileEntry{TiffEntry{kTagTileOffsets, 4, kTiles, {}, {}},
                                     FileEntry::Points::Blobs, tiles},
                           plain(TiffEntry{kTagTileByteCounts, 4, kTiles, longs(sizes), {}})})};
            return {tiffFile(file), file.blobs[1].left(4096), kRawDataBytes};
        }
    }
    return {};
}

// Where in the file a fault strikes.
enum class Place { Nowhere, InThePreview, InTheRawData };

struct CardCase {
    const char* name;
    Layout layout;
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
    const Fixture fixture = rawFile(c.layout, jpeg);
    const QByteArray& bytes = fixture.bytes;
    const qsizetype jpegAt = bytes.indexOf(jpeg);
    ASSERT_GT(jpegAt, 0);
    // Two blocks into the raw data: its start may be looked at.
    const qsizetype rawAt = bytes.indexOf(fixture.rawData) + 8192;
    ASSERT_GT(rawAt, jpegAt + jpeg.size());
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

struct HeldCase {
    const char* what;
    Layout layout;
};

// Everything but the raw data is held as the file has it; the raw data is left zero, unread.
TEST(RawFileBytes, AllButTheRawDataIsHeldAsTheFileHasIt) {
    const QByteArray jpeg = noisyJpeg();
    ASSERT_GT(jpeg.size(), 256 * 1024) << "a preview smaller than the least left unread";
    const std::vector<HeldCase> cases = {
        {"a NEF's strip", Layout::Nef},
        {"a CR2's lossless strip, its JPEG strip read", Layout::Cr2},
        {"a DNG's tiles", Layout::Dng},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture = rawFile(c.layout, jpeg);
        const qsizetype rawAt = fixture.bytes.indexOf(fixture.rawData);
        ASSERT_GT(rawAt, 0);
        QBuffer device(&fixture.bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const RawFileBytes held = readRawFileBytes(device);
        ASSERT_EQ(held.error, ErrorNumber::Success);
        ASSERT_EQ(held.size, fixture.bytes.size());
        const QByteArray got(reinterpret_cast<const char*>(held.data.get()), held.size);
        EXPECT_EQ(got.left(rawAt), fixture.bytes.left(rawAt));
        EXPECT_EQ(got.mid(rawAt + fixture.rawBytes), fixture.bytes.mid(rawAt + fixture.rawBytes));
        EXPECT_EQ(got.mid(rawAt, fixture.rawBytes), QByteArray(fixture.rawBytes, '\0'));
    }
    // Bytes that are no TIFF, and a strip that claims the IFDs themselves, are held whole.
    QByteArray noise = someBytes(kRawDataBytes, 8);
    const TiffOrder order = TiffOrder::Intel;
    TiffFile whole;
    whole.ifds = {
        FileIfd{{plain(longEntry(kTagStripOffsets, 0, order)),
                 plain(longEntry(kTagStripByteCounts, std::uint32_t(kRawDataBytes), order))},
                -1}};
    whole.blobs = {someBytes(kRawDataBytes, 9)};
    QByteArray wholeFile = tiffFile(whole);
    for (QByteArray* bytes : {&noise, &wholeFile}) {
        QBuffer device(bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const RawFileBytes held = readRawFileBytes(device);
        ASSERT_EQ(held.size, bytes->size());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(held.data.get()), held.size), *bytes);
    }
}

constexpr ErrorNumber kShown = ErrorNumber::Success;
constexpr ErrorNumber kFaulty = ErrorNumber::InvalidPicture;
constexpr ErrorNumber kReadError = ErrorNumber::DeviceIo;

// Through the page cache the kernel takes the short read before a failing byte for the end of
// the file: the rest reads as missing, not as an error.
// The raw data itself is never read: a fault there does not keep the preview from the user.
INSTANTIATE_TEST_SUITE_P(
    Faults, RawCardReadTest,
    testing::Values(
        CardCase{"Whole", Layout::Nef, false, "", Place::Nowhere, {kShown}},
        CardCase{"WholeThroughThePageCache", Layout::Nef, true, "", Place::Nowhere, {kShown}},
        CardCase{"ReadFailsInThePreview",
                 Layout::Nef,
                 false,
                 "--read-error-at=",
                 Place::InThePreview,
                 {kReadError}},
        CardCase{"ReadFailsInThePreviewThroughThePageCache",
                 Layout::Nef,
                 true,
                 "--read-error-at=",
                 Place::InThePreview,
                 {kReadError, kFaulty}},
        CardCase{"ReadFailsInTheRawData",
                 Layout::Nef,
                 false,
                 "--read-error-at=",
                 Place::InTheRawData,
                 {kShown}},
        CardCase{"ReadFailsInTheRawDataThroughThePageCache",
                 Layout::Nef,
                 true,
                 "--read-error-at=",
                 Place::InTheRawData,
                 {kShown}},
        CardCase{
            "EndsInThePreview", Layout::Nef, false, "--end-at=", Place::InThePreview, {kFaulty}},
        CardCase{"EndsInThePreviewThroughThePageCache",
                 Layout::Nef,
                 true,
                 "--end-at=",
                 Place::InThePreview,
                 {kFaulty}},
        CardCase{
            "EndsInTheRawData", Layout::Nef, false, "--end-at=", Place::InTheRawData, {kShown}},
        // A JPEG strip that shows is read like any preview; a lossless one is raw data.
        CardCase{"Cr2Whole", Layout::Cr2, false, "", Place::Nowhere, {kShown}},
        CardCase{"Cr2ReadFailsInItsJpegStrip",
                 Layout::Cr2,
                 false,
                 "--read-error-at=",
                 Place::InThePreview,
                 {kReadError}},
        CardCase{"Cr2ReadFailsInItsLosslessStrip",
                 Layout::Cr2,
                 false,
                 "--read-error-at=",
                 Place::InTheRawData,
                 {kShown}},
        CardCase{"DngWhole", Layout::Dng, false, "", Place::Nowhere, {kShown}},
        CardCase{"DngReadFailsInThePreview",
                 Layout::Dng,
                 false,
                 "--read-error-at=",
                 Place::InThePreview,
                 {kReadError}},
        CardCase{"DngReadFailsInItsTiles",
                 Layout::Dng,
                 false,
                 "--read-error-at=",
                 Place::InTheRawData,
                 {kShown}}),
    [](const testing::TestParamInfo<CardCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zubrik
