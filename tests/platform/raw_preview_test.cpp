// SPDX-License-Identifier: MIT
// Camera RAW files shown from the JPEG previews embedded in them: each kind found and decoded
// at the size asked for, the largest that fits chosen, faulty ones refused as a faulty JPEG
// is, and the facts read from the RAW's own EXIF.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/pictures/jpeg_orientation.h"
#include "platform/posix_support.h"
#include "tests/support/exif_bytes.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/picture_facts_printer.h"
#include "tests/support/platform_test.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using namespace test;

const QRgb kRed = qRgb(220, 30, 40);
const QRgb kGreen = qRgb(30, 200, 60);
const QRgb kBlue = qRgb(40, 50, 210);
const QRgb kGrey = qRgb(128, 128, 128);
// The raw data of the fixtures: 16 x 16 samples of 16 bits.
constexpr qsizetype kRawDataBytes = 512;

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
    return bytes;
}

QByteArray solidJpeg(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return jpegOf(image);
}

// Left half red, right half blue: which way it was turned shows.
QByteArray halvesJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kBlue);
    QPainter(&image).fillRect(0, 0, width / 2, height, kRed);
    return jpegOf(image);
}

bool near(QRgb pixel, QRgb colour) {
    return qAbs(qRed(pixel) - qRed(colour)) < 30 && qAbs(qGreen(pixel) - qGreen(colour)) < 30 &&
           qAbs(qBlue(pixel) - qBlue(colour)) < 30;
}

QRgb middleOf(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

QByteArray shortValue(std::uint16_t value, TiffOrder order) {
    return shortEntry(0, value, order).value;
}

// IFD entries of a reduced-resolution copy, and the ones a preview's JPEG is given by.
FileEntry reduced(TiffOrder order) { return plain(longEntry(kTagNewSubfileType, 1, order)); }
std::vector<FileEntry> jpegAt(int blob, const QByteArray& jpeg, TiffOrder order) {
    return {blobOffset(kTagJpegOffset, blob),
            plain(longEntry(kTagJpegLength, std::uint32_t(jpeg.size()), order))};
}
std::vector<FileEntry> jpegStrip(int blob, const QByteArray& jpeg, QSize size, int compression,
                                 TiffOrder order) {
    return {plain(shortEntry(kTagCompression, std::uint16_t(compression), order)),
            plain(longEntry(kTagImageWidth, std::uint32_t(size.width()), order)),
            plain(longEntry(kTagImageLength, std::uint32_t(size.height()), order)),
            blobOffset(kTagStripOffsets, blob),
            plain(longEntry(kTagStripByteCounts, std::uint32_t(jpeg.size()), order))};
}

void append(std::vector<FileEntry>& to, const std::vector<FileEntry>& entries) {
    to.insert(to.end(), entries.begin(), entries.end());
}

// The raw data's IFD, as a DNG has it: a CFA picture of 16-bit samples, not compressed.
FileIfd rawDataIfd(int blob, TiffOrder order) {
    return FileIfd{
        {plain(longEntry(kTagNewSubfileType, 0, order)),
         plain(longEntry(kTagImageWidth, 16, order)), plain(longEntry(kTagImageLength, 16, order)),
         plain(shortEntry(kTagBitsPerSample, 16, order)),
         plain(shortEntry(kTagCompression, 1, order)),
         plain(shortEntry(kTagPhotometric, 32803, order)), blobOffset(kTagStripOffsets, blob),
         plain(shortEntry(kTagSamplesPerPixel, 1, order)),
         plain(longEntry(kTagRowsPerStrip, 16, order)),
         plain(longEntry(kTagStripByteCounts, std::uint32_t(kRawDataBytes), order))},
        -1};
}

FileEntry make(const QByteArray& name, TiffOrder order) {
    return plain(asciiEntry(kTagMake, name, order));
}

// IFD0 a reduced copy whose JPEG is given by JPEGInterchangeFormat.
QByteArray ifd0Preview(const QByteArray& jpeg, TiffOrder order, std::uint16_t magic = 42) {
    TiffFile file;
    file.order = order;
    FileIfd ifd0{{reduced(order), make("Nikon", order)}, -1};
    append(ifd0.entries, jpegAt(0, jpeg, order));
    file.ifds = {ifd0};
    file.blobs = {jpeg};
    QByteArray bytes = tiffFile(file);
    bytes.replace(2, 2, shortValue(magic, order));
    return bytes;
}

// A DNG: a small preview in IFD0, the raw data and a larger JPEG strip in SubIFDs.
QByteArray dngWithStrip(const QByteArray& small, const QByteArray& large, QSize largeSize) {
    const TiffOrder order = TiffOrder::Intel;
    TiffFile file;
    FileIfd ifd0{
        {reduced(order), make("Leica", order), ifdOffsets(kTagSubIfds, {1, 2}),
         plain(TiffEntry{kTagDngVersion, kTiffByte, 4, QByteArray("\x01\x04\0\0", 4), {}})},
        -1};
    append(ifd0.entries, jpegAt(0, small, order));
    FileIfd strip{{reduced(order)}, -1};
    append(strip.entries, jpegStrip(1, large, largeSize, 7, order));
    file.ifds = {ifd0, rawDataIfd(2, order), strip};
    file.blobs = {small, large, QByteArray(kRawDataBytes, '\x10')};
    return tiffFile(file);
}

// A SubIFD holding a JPEG by JPEGInterchangeFormat, as an ARW's or NEF's larger preview.
QByteArray subIfdPreview(const QByteArray& jpeg, TiffOrder order) {
    TiffFile file;
    file.order = order;
    FileIfd sub{{reduced(order)}, -1};
    append(sub.entries, jpegAt(0, jpeg, order));
    file.ifds = {FileIfd{{make("SONY", order), ifdOffsets(kTagSubIfds, {1})}, -1}, sub};
    file.blobs = {jpeg};
    return tiffFile(file);
}

// The thumbnail in IFD1, after IFD0 in the chain.
QByteArray ifd1Thumbnail(const QByteArray& jpeg) {
    const TiffOrder order = TiffOrder::Intel;
    TiffFile file;
    FileIfd ifd1{{}, -1};
    append(ifd1.entries, jpegAt(0, jpeg, order));
    file.ifds = {FileIfd{{make("PENTAX", order)}, 1}, ifd1};
    file.blobs = {jpeg};
    return tiffFile(file);
}

// A CR2: "CR" after the TIFF header, the JPEG as IFD0's one strip in the old JPEG form.
QByteArray cr2(const QByteArray& jpeg, QSize size) {
    const TiffOrder order = TiffOrder::Intel;
    TiffFile file;
    file.afterHeader = QByteArray("CR\x02\0\0\0\0\0", 8);
    FileIfd ifd0{{make("Canon", order)}, -1};
    append(ifd0.entries, jpegStrip(0, jpeg, size, 6, order));
    file.ifds = {ifd0};
    file.blobs = {jpeg};
    return tiffFile(file);
}

QByteArray shotTiff(const QByteArray& makeName) {
    CameraShot shot;
    shot.make = makeName;
    return tiffBlock(shot);
}

QByteArray raf(const QByteArray& jpeg) {
    return rafFile(withExif(jpeg, shotTiff("FUJIFILM")), shotTiff("FUJIFILM"));
}

QByteArray cr3(const QByteArray& thumbnail, QSize thumbnailSize, const QByteArray& preview,
               QSize previewSize) {
    return cr3File(Cr3Parts{shotTiff("Canon"), thumbnail, thumbnailSize, preview, previewSize, {}});
}

// IFD0 with its JPEG, in a chain that comes back to IFD0, or with a SubIFD that is its own.
QByteArray looped(const QByteArray& jpeg, bool chain) {
    const TiffOrder order = TiffOrder::Intel;
    TiffFile file;
    FileIfd ifd0{{reduced(order), make("Nikon", order)}, chain ? 0 : -1};
    append(ifd0.entries, jpegAt(0, jpeg, order));
    if (!chain) ifd0.entries.push_back(ifdOffsets(kTagSubIfds, {1}));
    file.ifds = {ifd0};
    if (!chain) file.ifds.push_back(FileIfd{{reduced(order), ifdOffsets(kTagSubIfds, {1})}, 1});
    file.blobs = {jpeg};
    return tiffFile(file);
}

// The size a preview is asked for: fitted into a box of 100 x 100.
QSize inTheBox(QSize natural) { return natural.scaled(100, 100, Qt::KeepAspectRatio); }

class RawPreviewTest : public PlatformTest {};

struct FoundCase {
    const char* what;
    const char* name;
    QByteArray bytes;
    QSize shown;
    QRgb colour;
};

TEST_F(RawPreviewTest, EachKindIsPreviewedFromItsJpegAtTheSizeAsked) {
    const QByteArray red = solidJpeg(240, 160, kRed);
    const std::vector<FoundCase> cases = {
        {"IFD0's JPEG, little-endian",
         "IMG_0001.DNG",
         ifd0Preview(red, TiffOrder::Intel),
         {240, 160},
         kRed},
        {"IFD0's JPEG, big-endian",
         "DSC_0001.NEF",
         ifd0Preview(red, TiffOrder::Motorola),
         {240, 160},
         kRed},
        {"IFD0's JPEG under ORF's signature",
         "P1000001.orf",
         ifd0Preview(red, TiffOrder::Intel, 0x4F52),
         {240, 160},
         kRed},
        {"a DNG's JPEG strip in a SubIFD",
         "L1000001.dng",
         dngWithStrip(solidJpeg(60, 40, kBlue), red, {240, 160}),
         {240, 160},
         kRed},
        {"a SubIFD's JPEG", "DSC00001.ARW", subIfdPreview(red, TiffOrder::Intel), {240, 160}, kRed},
        {"IFD1's thumbnail", "IMGP0001.PEF", ifd1Thumbnail(red), {240, 160}, kRed},
        {"a CR2's strip", "IMG_0001.Cr2", cr2(red, {240, 160}), {240, 160}, kRed},
        {"a RAF's JPEG", "DSCF0001.RAF", raf(red), {240, 160}, kRed},
        {"a CR3's preview box",
         "IMG_0001.CR3",
         cr3(solidJpeg(40, 30, kBlue), {40, 30}, red, {240, 160}),
         {240, 160},
         kRed},
        {"IFD0's JPEG, IFD0 its own next IFD", "loop.NEF", looped(red, true), {240, 160}, kRed},
        {"IFD0's JPEG, a SubIFD its own SubIFD",
         "selfish.NEF",
         looped(red, false),
         {240, 160},
         kRed},
    };
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FileName file = path(c.name);
        writeFile(file, c.bytes);
        const LoadedPicture picture = platform.loadPicture(file, inTheBox);
        ASSERT_EQ(picture.error, ErrorNumber::Success);
        EXPECT_EQ(picture.naturalSize, c.shown);
        EXPECT_EQ(picture.image.size(), inTheBox(c.shown));
        EXPECT_TRUE(near(middleOf(picture.image), c.colour));
        EXPECT_EQ(picture.completeness, Completeness::Whole);
        // The large view's 1:1 is the preview's own pixels.
        const LoadedPicture part = platform.loadRegion(file, QRect(10, 20, 50, 40), QSize(50, 40));
        ASSERT_EQ(part.error, ErrorNumber::Success);
        EXPECT_EQ(part.naturalSize, c.shown);
        EXPECT_EQ(part.image.size(), QSize(50, 40));
        EXPECT_TRUE(near(middleOf(part.image), c.colour));
        EXPECT_EQ(platform.readFacts(file).pixelSize, c.shown);
        EXPECT_EQ(platform.pictureIdentity(file), posix::identityOf(statOf(file)));
    }
}

TEST_F(RawPreviewTest, TheLargestPreviewThatFitsIsTaken) {
    const QByteArray small = solidJpeg(60, 40, kBlue);
    const QByteArray middle = solidJpeg(180, 120, kGreen);
    const QByteArray large = solidJpeg(240, 160, kRed);
    const TiffOrder order = TiffOrder::Intel;
    // IFD0 the small one; SubIFDs a JPEG strip (the large one) and a JPEG (the middle one).
    const auto threePreviews = [&](std::uint32_t largeLength, const QByteArray& largeBytes) {
        TiffFile file;
        FileIfd ifd0{{reduced(order), make("Leica", order), ifdOffsets(kTagSubIfds, {1, 2})}, -1};
        append(ifd0.entries, jpegAt(0, small, order));
        FileIfd strip{
            {reduced(order), plain(shortEntry(kTagCompression, 7, order)),
             plain(longEntry(kTagImageWidth, 240, order)),
             plain(longEntry(kTagImageLength, 160, order)), blobOffset(kTagStripOffsets, 1),
             plain(longEntry(kTagStripByteCounts, largeLength, order))},
            -1};
        FileIfd sub{{reduced(order)}, -1};
        append(sub.entries, jpegAt(2, middle, order));
        file.ifds = {ifd0, strip, sub};
        file.blobs = {small, largeBytes, middle};
        return tiffFile(file);
    };
    const auto length = [](const QByteArray& bytes) { return std::uint32_t(bytes.size()); };
    const QByteArray huge = jpegClaiming(false, 30000, 30000, kRed);
    const std::vector<FoundCase> cases = {
        {"the largest of three", "a.DNG", threePreviews(length(large), large), {240, 160}, kRed},
        {"the largest runs past the file's end",
         "b.DNG",
         threePreviews(length(large) + 100000, large),
         {180, 120},
         kGreen},
        {"the largest is no JPEG",
         "c.DNG",
         threePreviews(length(large), QByteArray(large.size(), '\0')),
         {180, 120},
         kGreen},
        {"the largest claims more pixels than a decode may have",
         "d.DNG",
         threePreviews(length(huge), huge),
         {180, 120},
         kGreen},
        {"a CR3's preview over its thumbnail",
         "e.CR3",
         cr3(small, {60, 40}, large, {240, 160}),
         {240, 160},
         kRed},
        {"a CR3's thumbnail when its preview runs past the end",
         "f.CR3",
         cr3File(Cr3Parts{
             shotTiff("Canon"), small, {60, 40}, large, {240, 160}, length(large) + 100000}),
         {60, 40},
         kBlue},
    };
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FileName file = path(c.name);
        writeFile(file, c.bytes);
        const LoadedPicture picture = platform.loadPicture(file, inTheBox);
        ASSERT_EQ(picture.error, ErrorNumber::Success);
        EXPECT_EQ(picture.naturalSize, c.shown);
        EXPECT_TRUE(near(middleOf(picture.image), c.colour));
    }
}

struct FaultyCase {
    const char* what;
    QByteArray bytes;
};

TEST_F(RawPreviewTest, AMissingDamagedOrHostilePreviewIsAFaultyPicture) {
    const QByteArray jpeg = solidJpeg(240, 160, kRed);
    const TiffOrder order = TiffOrder::Intel;
    const auto withIfd0 = [&](const std::vector<FileEntry>& entries, int next = -1) {
        TiffFile file;
        FileIfd ifd0{{reduced(order), make("Nikon", order)}, next};
        append(ifd0.entries, entries);
        file.ifds = {ifd0};
        file.blobs = {jpeg};
        return tiffFile(file);
    };
    const auto lengthIs = [&](std::uint32_t length) {
        return withIfd0(
            {blobOffset(kTagJpegOffset, 0), plain(longEntry(kTagJpegLength, length, order))});
    };
    const auto offsetIs = [&](std::uint32_t offset) {
        return withIfd0({plain(longEntry(kTagJpegOffset, offset, order)),
                         plain(longEntry(kTagJpegLength, std::uint32_t(jpeg.size()), order))});
    };
    // A SubIFD that is its own SubIFD, and holds no preview.
    TiffFile selfish;
    selfish.ifds = {FileIfd{{make("Nikon", order), ifdOffsets(kTagSubIfds, {1})}, -1},
                    FileIfd{{reduced(order), ifdOffsets(kTagSubIfds, {1})}, 1}};
    TiffFile rawOnly;
    rawOnly.ifds = {FileIfd{{make("Leica", order), ifdOffsets(kTagSubIfds, {1})}, -1},
                    rawDataIfd(0, order)};
    rawOnly.blobs = {QByteArray(kRawDataBytes, '\x10')};
    const QByteArray wholeFile = ifd0Preview(jpeg, order);
    const std::vector<FaultyCase> cases = {
        {"no preview, only the raw data", tiffFile(rawOnly)},
        {"the preview's length runs past the end", lengthIs(std::uint32_t(jpeg.size()) + 1)},
        {"a preview length of 4 GB", lengthIs(0xFFFFFFF0U)},
        {"the preview's offset past the end", offsetIs(0x7FFFFFF0U)},
        {"the file cut short inside its preview", wholeFile.left(wholeFile.size() - 100)},
        {"the preview is no JPEG", withIfd0({plain(longEntry(kTagJpegOffset, 8, order)),
                                             plain(longEntry(kTagJpegLength, 40, order))})},
        {"the preview cut before its frame", ifd0Preview(jpeg.left(20), order)},
        {"IFD0 its own next IFD", withIfd0({}, 0)},
        {"a SubIFD its own SubIFD", tiffFile(selfish)},
        {"a CR3 whose only preview claims 4 GB",
         cr3File(Cr3Parts{shotTiff("Canon"), {}, {}, jpeg, {240, 160}, 0xFFFFFFF0U})},
        {"a CR3 without previews", cr3File(Cr3Parts{shotTiff("Canon"), {}, {}, {}, {}, {}})},
        {"a RAF whose JPEG lies past the end",
         rafFile(withExif(jpeg, shotTiff("FUJIFILM")), shotTiff("FUJIFILM"), 0x7FFFFFF0U)},
        {"a RAF whose JPEG's length runs past the end",
         rafFile(withExif(jpeg, shotTiff("FUJIFILM")), shotTiff("FUJIFILM"), std::nullopt,
                 0xFFFFFF00U)},
        {"an empty file", {}},
        {"noise", someBytes(4096, 3)},
        {"a TIFF header and nothing else", QByteArray("II*\0\x08\0\0\0", 8)},
    };
    int i = 0;
    for (const FaultyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FileName file = path(QStringLiteral("faulty%1.NEF").arg(i++));
        writeFile(file, c.bytes);
        EXPECT_EQ(platform.loadPicture(file, inTheBox).error, ErrorNumber::InvalidPicture);
        EXPECT_EQ(platform.loadRegion(file, QRect(0, 0, 20, 20), QSize(20, 20)).error,
                  ErrorNumber::InvalidPicture);
        const PictureFacts facts = platform.readFacts(file);
        EXPECT_FALSE(facts.pixelSize.has_value());
        EXPECT_EQ(facts.fileBytes, qint64(c.bytes.size()));
    }
}

TEST_F(RawPreviewTest, APreviewCutShortInsideItsLengthIsTheSameAsThatJpegAlone) {
    // The preview's stated length lies in the file, its picture's data ends early: decoded as
    // what it holds, and said to be cut short, as the JPEG alone would be.
    const QByteArray jpeg = solidJpeg(240, 160, kRed);
    const QByteArray cut = jpeg.left(jpeg.indexOf("\xFF\xDA") + 40);
    writeFile(path("cut.jpg"), cut);
    writeFile(path("cut.NEF"), ifd0Preview(cut, TiffOrder::Intel));
    const LoadedPicture alone = platform.loadPicture(path("cut.jpg"), inTheBox);
    const LoadedPicture raw = platform.loadPicture(path("cut.NEF"), inTheBox);
    ASSERT_EQ(alone.error, ErrorNumber::Success);
    EXPECT_EQ(alone.completeness, Completeness::CutShort);
    EXPECT_EQ(raw.error, alone.error);
    EXPECT_EQ(raw.naturalSize, alone.naturalSize);
    EXPECT_EQ(raw.completeness, alone.completeness);
}

struct TurnCase {
    const char* what;
    std::optional<std::uint16_t> rawOrientation;
    std::optional<std::uint16_t> previewOrientation;
    QSize shown;
    QRgb topLeft;
    QRgb bottomRight;
};

TEST_F(RawPreviewTest, ThePreviewIsTurnedAsTheRawsExifSays) {
    // The halves picture is 64 x 32: red on the left, blue on the right.
    const std::vector<TurnCase> cases = {
        {"no orientation anywhere", {}, {}, {64, 32}, kRed, kBlue},
        {"the RAW says upright", 1, {}, {64, 32}, kRed, kBlue},
        {"the RAW says a quarter clockwise", 6, {}, {32, 64}, kRed, kBlue},
        {"the RAW says a quarter anticlockwise", 8, {}, {32, 64}, kBlue, kRed},
        {"the RAW says half a turn", 3, {}, {64, 32}, kBlue, kRed},
        {"the RAW's word over the preview's own", 1, 3, {64, 32}, kRed, kBlue},
        {"the preview's own when the RAW says none", {}, 6, {32, 64}, kRed, kBlue},
    };
    const TiffOrder order = TiffOrder::Intel;
    int i = 0;
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray preview = halvesJpeg(64, 32);
        if (c.previewOrientation) {
            CameraShot own;
            own.orientation = c.previewOrientation;
            preview = withExif(preview, tiffBlock(own));
        }
        TiffFile file;
        FileIfd ifd0{{reduced(order)}, -1};
        append(ifd0.entries, jpegAt(0, preview, order));
        if (c.rawOrientation) {
            ifd0.entries.push_back(plain(shortEntry(kTagOrientation, *c.rawOrientation, order)));
        }
        file.ifds = {ifd0};
        file.blobs = {preview};
        const FileName name = path(QStringLiteral("turned%1.DNG").arg(i++));
        writeFile(name, tiffFile(file));

        const LoadedPicture picture =
            platform.loadPicture(name, [](QSize natural) { return natural; });
        ASSERT_EQ(picture.error, ErrorNumber::Success);
        EXPECT_EQ(picture.naturalSize, c.shown);
        ASSERT_EQ(picture.image.size(), c.shown);
        EXPECT_TRUE(near(picture.image.pixel(4, 4), c.topLeft));
        EXPECT_TRUE(
            near(picture.image.pixel(c.shown.width() - 5, c.shown.height() - 5), c.bottomRight));
        // 1:1 on the upright picture: its first and last 16 x 16.
        const QRect first(0, 0, 16, 16);
        const QRect last(c.shown.width() - 16, c.shown.height() - 16, 16, 16);
        const LoadedPicture topLeft = platform.loadRegion(name, first, first.size());
        const LoadedPicture bottomRight = platform.loadRegion(name, last, last.size());
        ASSERT_EQ(topLeft.error, ErrorNumber::Success);
        ASSERT_EQ(bottomRight.error, ErrorNumber::Success);
        EXPECT_TRUE(near(middleOf(topLeft.image), c.topLeft));
        EXPECT_TRUE(near(middleOf(bottomRight.image), c.bottomRight));
        EXPECT_EQ(platform.readFacts(name).pixelSize, c.shown);
    }
}

TEST_F(RawPreviewTest, TheFactsComeFromTheRawsOwnExif) {
    const TiffOrder order = TiffOrder::Intel;
    const QByteArray preview = solidJpeg(240, 160, kGrey);
    TiffFile file;
    FileIfd ifd0{{reduced(order), make("NIKON CORPORATION", order),
                  plain(asciiEntry(kTagModel, "NIKON Z 6", order)),
                  plain(shortEntry(kTagOrientation, 6, order)), ifdOffsets(kTagExifIfd, {1})},
                 -1};
    append(ifd0.entries, jpegAt(0, preview, order));
    const FileIfd exif{{plain(rationalEntry(kTagExposureTime, 1, 250, order)),
                        plain(rationalEntry(kTagFNumber, 56, 10, order)),
                        plain(shortEntry(kTagIsoSpeedRatings, 400, order)),
                        plain(asciiEntry(kTagDateTimeOriginal, "2026:11:03 14:22:05", order)),
                        plain(rationalEntry(kTagFocalLength, 50, 1, order)),
                        plain(asciiEntry(kTagLensModel, "NIKKOR Z 50mm f/1.8 S", order))},
                       -1};
    file.ifds = {ifd0, exif};
    file.blobs = {preview};
    const QByteArray nef = tiffFile(file);
    writeFile(path("DSC_0001.NEF"), nef);
    // The same shot without a preview: its facts still come, its size does not.
    file.ifds[0].entries.resize(5);
    writeFile(path("DSC_0002.NEF"), tiffFile(file));
    writeFile(path("DSCF0001.RAF"), raf(preview));
    writeFile(path("IMG_0001.CR3"), cr3({}, {}, preview, {240, 160}));

    PictureFacts expected;
    expected.pixelSize = QSize(160, 240);  // turned a quarter
    expected.fileBytes = nef.size();
    expected.modified = platform.readFacts(path("DSC_0001.NEF")).modified;
    expected.make = QStringLiteral("NIKON CORPORATION");
    expected.model = QStringLiteral("NIKON Z 6");
    expected.lens = QStringLiteral("NIKKOR Z 50mm f/1.8 S");
    expected.dateTaken = QStringLiteral("2026:11:03 14:22:05");
    expected.exposureTime = ExifRational{1, 250};
    expected.fNumber = 5.6;
    expected.iso = 400;
    expected.focalLength = 50.0;
    EXPECT_EQ(platform.readFacts(path("DSC_0001.NEF")), expected);
    ASSERT_TRUE(expected.modified.has_value());

    const PictureFacts without = platform.readFacts(path("DSC_0002.NEF"));
    EXPECT_FALSE(without.pixelSize.has_value());
    EXPECT_EQ(without.make, expected.make);
    EXPECT_EQ(without.iso, expected.iso);
    EXPECT_EQ(platform.loadPicture(path("DSC_0002.NEF"), inTheBox).error,
              ErrorNumber::InvalidPicture);

    EXPECT_EQ(platform.readFacts(path("DSCF0001.RAF")).make, QStringLiteral("FUJIFILM"));
    EXPECT_EQ(platform.readFacts(path("IMG_0001.CR3")).make, QStringLiteral("Canon"));
    EXPECT_EQ(platform.readFacts(path("IMG_0001.CR3")).pixelSize, QSize(240, 160));
}

TEST(JpegOrientation, WritesTheOrientationInPlaceOfTheJpegsOwnExif) {
    CameraShot own;
    own.orientation = 3;
    own.make = "Camera";
    const QByteArray jpeg = withExif(solidJpeg(16, 8, kRed), tiffBlock(own));
    const QByteArray turned = jpegWithOrientation(jpeg, 6);
    EXPECT_EQ(turned.count("Exif"), 1);
    EXPECT_FALSE(turned.contains("Camera"));
    EXPECT_TRUE(turned.endsWith(jpeg.mid(jpeg.indexOf("\xFF\xDB"))));  // the rest as it was
    QByteArray copy = turned;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationRotate90);
    EXPECT_EQ(jpegWithOrientation(jpeg, 0), jpeg);
    EXPECT_EQ(jpegWithOrientation(jpeg, 9), jpeg);
    EXPECT_EQ(jpegWithOrientation("not a JPEG", 6), QByteArray("not a JPEG"));
}

}  // namespace
}  // namespace zubrik
