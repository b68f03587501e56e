// SPDX-License-Identifier: MIT
// A picture's facts: what EXIF says of the shot, what the header and the file system say of
// the file, and nothing made up from a block that lies.
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <exiv2/exif.hpp>

#include <functional>

#include "platform/pictures/picture_facts.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/exif_bytes.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/picture_facts_printer.h"
#include "tests/support/platform_test.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::CameraShot;
using test::TiffOrder;

// Builds small pictures in memory, puts EXIF blocks into them, good and broken, and checks what
// the reader makes of them, both from a file through readFacts and from bytes through
// readPictureFacts. Whole PictureFacts values are compared, so a fact made up fails a test just as
// a missing one does. shotFacts first clears what the header and the file system supply, which
// lets the expected values name the EXIF facts alone. The width and height differ, so a picture
// turned on its side can be told from an upright one.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

QByteArray plainJpeg(int width = kWidth, int height = kHeight) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(image.save(&buffer, "JPEG", 80));
    return bytes;
}

// The default order is little-endian (Intel); tests of the byte order pass Motorola for
// big-endian.
QByteArray jpegOf(const CameraShot& shot, TiffOrder order = TiffOrder::Intel) {
    return test::withExif(plainJpeg(), test::tiffBlock(shot, order));
}

// The facts of the shot alone: what the header and the file would add is cleared.
PictureFacts shotFacts(PictureFacts facts) {
    // The argument is a copy, so the caller can still check the size and the file's facts on its
    // own value afterwards.
    facts.pixelSize.reset();
    facts.fileBytes.reset();
    facts.modified.reset();
    return facts;
}

// The input that fullFacts answers: a value changed here has to be changed there too, and several
// tests compare the two.
CameraShot fullShot() {
    CameraShot shot;
    shot.make = "Canon";
    shot.model = "Canon EOS R6";
    shot.lens = "RF50mm F1.8 STM";
    shot.dateTaken = "2026:11:03 14:22:05";
    shot.exposureTime = {{1, 250}};
    shot.fNumber = {{28, 10}};
    shot.iso = 400;
    shot.focalLength = {{50, 1}};
    shot.focalLength35mm = 50;
    return shot;
}

// The exposure time stays a fraction, 1/250, while the aperture and focal length become plain
// numbers: 28/10 gives 2.8 and 50/1 gives 50.0.
PictureFacts fullFacts() {
    PictureFacts facts;
    facts.make = QStringLiteral("Canon");
    facts.model = QStringLiteral("Canon EOS R6");
    facts.lens = QStringLiteral("RF50mm F1.8 STM");
    facts.dateTaken = QStringLiteral("2026:11:03 14:22:05");
    facts.exposureTime = ExifRational{1, 250};
    facts.fNumber = 2.8;
    facts.iso = 400;
    facts.focalLength = 50.0;
    facts.focalLength35mm = 50;
    return facts;
}

// The shot and the expected facts are functions so that each row can fill in only the fields it is
// about; those it leaves alone must come out unknown.
struct ShotCase {
    const char* what;
    std::function<CameraShot()> shot;
    TiffOrder order;
    std::function<PictureFacts()> expected;
};

class PictureFactsTest : public test::PlatformTest {};

TEST_F(PictureFactsTest, ReadsTheShotAsTheCameraWroteIt) {
    const ShotCase cases[] = {
        {"a camera's full set", fullShot, TiffOrder::Intel, fullFacts},
        {"the same in big-endian order", fullShot, TiffOrder::Motorola, fullFacts},
        {"a fraction kept as written, not reduced",
         [] {
             CameraShot shot;
             shot.make = "NIKON CORPORATION";
             shot.model = "NIKON D850";
             // Equal to 1/250 in value, but expected back as 10/2500. The aperture and focal
             // length are divided out: 56/10 gives 5.6 and 1050/10 gives 105.0.
             shot.exposureTime = {{10, 2500}};
             shot.fNumber = {{56, 10}};
             shot.focalLength = {{1050, 10}};
             return shot;
         },
         TiffOrder::Motorola,
         [] {
             PictureFacts f;
             f.make = QStringLiteral("NIKON CORPORATION");
             f.model = QStringLiteral("NIKON D850");
             f.exposureTime = ExifRational{10, 2500};
             f.fNumber = 5.6;
             f.focalLength = 105.0;
             return f;
         }},
        {"the digitized date when the original is missing",
         [] {
             CameraShot shot;
             shot.dateDigitized = "2025:01:02 03:04:05";
             return shot;
         },
         TiffOrder::Intel,
         [] {
             PictureFacts f;
             f.dateTaken = QStringLiteral("2025:01:02 03:04:05");
             return f;
         }},
        {"a blank original date gives way to the digitized one",
         [] {
             CameraShot shot;
             // Not an empty string: the colons are there and only the digits are blank. A reader
             // that took the first date field present would stop here and never reach the
             // digitized one.
             shot.dateTaken = "    :  :     :  :  ";
             shot.dateDigitized = "2025:01:02 03:04:05";
             return shot;
         },
         TiffOrder::Intel,
         [] {
             PictureFacts f;
             f.dateTaken = QStringLiteral("2025:01:02 03:04:05");
             return f;
         }},
        {"a date of zeros is no date",
         [] {
             CameraShot shot;
             shot.dateTaken = "0000:00:00 00:00:00";
             // A good field beside the bad one: the make must still be read, which shows that only
             // the date was dropped and not the whole block.
             shot.make = "SONY";
             return shot;
         },
         TiffOrder::Intel,
         [] {
             PictureFacts f;
             f.make = QStringLiteral("SONY");
             return f;
         }},
        {"ISO past its field's 65535 from the field of its own",
         [] {
             CameraShot shot;
             // 65535 is the most a 16-bit field can hold, so 102400 does not fit. The larger value
             // in the other field must win over this one.
             shot.iso = 65535;
             shot.isoSpeed = 102400;
             return shot;
         },
         TiffOrder::Intel,
         [] {
             PictureFacts f;
             f.iso = 102400;
             return f;
         }},
        {"padding of NULs and blanks trimmed",
         [] {
             CameraShot shot;
             // The length is given because QByteArray would otherwise stop at the first NUL: 8
             // letters and 4 NULs make 12.
             shot.make = QByteArray("FUJIFILM\0\0\0\0", 12);
             shot.model = "  X-T4   ";
             // 13 characters of name, a NUL and 7 more bytes make 21. The text ends at the first
             // NUL, so trimming only the end would let the rest through.
             shot.lens = QByteArray("XF23mmF2 R WR\0garbage", 21);
             return shot;
         },
         TiffOrder::Intel,
         [] {
             PictureFacts f;
             f.make = QStringLiteral("FUJIFILM");
             f.model = QStringLiteral("X-T4");
             f.lens = QStringLiteral("XF23mmF2 R WR");
             return f;
         }},
        {"control characters shown as spaces",
         [] {
             CameraShot shot;
             // The control byte, the tab and the line feed each become one space. The escape \x01
             // ends before the R, which is no hex digit.
             shot.model = "EOS\x01R6\tMark\nII";
             return shot;
         },
         TiffOrder::Intel,
         [] {
             PictureFacts f;
             f.model = QStringLiteral("EOS R6 Mark II");
             return f;
         }},
        {"UTF-8 text read as UTF-8",
         [] {
             CameraShot shot;
             shot.lens = "ズームレンズ 18-55";
             return shot;
         },
         TiffOrder::Intel,
         [] {
             PictureFacts f;
             f.lens = QStringLiteral("ズームレンズ 18-55");
             return f;
         }},
        {"zero fractions and a zero ISO are unknown",
         [] {
             CameraShot shot;
             // A zero denominator has no value at all. The two fractions below can be divided but
             // give 0, which no aperture or focal length can be, so all of them count as unknown.
             shot.exposureTime = {{1, 0}};
             shot.fNumber = {{0, 10}};
             shot.focalLength = {{0, 1}};
             shot.iso = 0;
             shot.model = "X100V";
             return shot;
         },
         TiffOrder::Intel,
         [] {
             PictureFacts f;
             f.model = QStringLiteral("X100V");
             return f;
         }},
        {"a name too long for any camera is unknown",
         [] {
             CameraShot shot;
             // Dropped whole, not cut to a shorter name; the model after it is still read.
             shot.make = QByteArray(300, 'A');
             shot.model = "Z 9";
             return shot;
         },
         TiffOrder::Intel,
         [] {
             PictureFacts f;
             f.model = QStringLiteral("Z 9");
             return f;
         }},
    };
    int number = 0;
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case, so no case can read a file left by the one before.
        const FileName file = path(QStringLiteral("shot%1.jpg").arg(number++));
        test::writeFile(file, jpegOf(c.shot(), c.order));
        const PictureFacts facts = platform.readFacts(file);
        EXPECT_EQ(shotFacts(facts), c.expected());
        // The size comes from the JPEG's own header, so it must be right whatever the EXIF block
        // holds.
        EXPECT_EQ(facts.pixelSize, QSize(kWidth, kHeight));
    }
}

// A block made by Exiv2's own writer, not by this test's: the two agree on the format.
TEST_F(PictureFactsTest, ReadsABlockExiv2Wrote) {
    Exiv2::ExifData data;
    data["Exif.Image.Make"] = "OLYMPUS CORPORATION";
    data["Exif.Image.Model"] = "E-M1MarkIII";
    data["Exif.Photo.DateTimeOriginal"] = "2024:06:30 23:59:58";
    data["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 8000);
    data["Exif.Photo.FNumber"] = Exiv2::URational(40, 10);
    // The type chosen here decides the type of the entry written: std::uint16_t makes it a SHORT,
    // as EXIF has it for this field and for the 35 mm focal length.
    data["Exif.Photo.ISOSpeedRatings"] = std::uint16_t(200);
    data["Exif.Photo.FocalLength"] = Exiv2::URational(120, 1);
    data["Exif.Photo.FocalLengthIn35mmFilm"] = std::uint16_t(240);
    Exiv2::Blob blob;
    // Big-endian, while the blocks of this file's own builder are mostly little-endian.
    Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, data);
    ASSERT_FALSE(blob.empty());
    // This constructor copies the bytes, so the array does not depend on the blob.
    const QByteArray tiff(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));

    const PictureFacts facts = readPictureFacts(test::withExif(plainJpeg(), tiff));
    PictureFacts expected;
    expected.make = QStringLiteral("OLYMPUS CORPORATION");
    expected.model = QStringLiteral("E-M1MarkIII");
    expected.dateTaken = QStringLiteral("2024:06:30 23:59:58");
    expected.exposureTime = ExifRational{1, 8000};
    expected.fNumber = 4.0;
    expected.iso = 200;
    expected.focalLength = 120.0;
    expected.focalLength35mm = 240;
    EXPECT_EQ(shotFacts(facts), expected);
}

// The size as the picture is shown: a camera held upright writes a landscape frame and says
// it is to be turned.
TEST_F(PictureFactsTest, GivesTheSizeUpright) {
    struct Case {
        std::uint16_t orientation;
        QSize shown;
    };
    // Orientations 1 and 3 are upright and upside down, so 64 by 48 stays as it is. 6 and 8 are
    // quarter turns, so the same frame is shown as 48 by 64.
    for (const Case& c : {Case{1, QSize(kWidth, kHeight)}, Case{3, QSize(kWidth, kHeight)},
                          Case{6, QSize(kHeight, kWidth)}, Case{8, QSize(kHeight, kWidth)}}) {
        SCOPED_TRACE(c.orientation);
        CameraShot shot;
        shot.orientation = c.orientation;
        EXPECT_EQ(readPictureFacts(jpegOf(shot)).pixelSize, c.shown);
    }
}

// Without EXIF the file system and the header still speak: the size, the time, the pixels.
TEST_F(PictureFactsTest, AFileWithoutExifHasTheFileSystemsFacts) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;
    };
    test::BmpParts bmp;
    bmp.width = 30;
    bmp.height = -20;  // top-down: the size is still positive
    const Case cases[] = {
        {"plain.jpg", plainJpeg(50, 40), QSize(50, 40)},
        {"plain.gif",
         test::gifBytes(
             33, 22, [](int) { return qRgb(1, 2, 3); }, [](int, int) { return 0; }),
         QSize(33, 22)},
        {"plain.bmp", test::bmpBytes(bmp), QSize(30, 20)},
        {"camera.jpg", jpegOf(fullShot()), QSize(kWidth, kHeight)},
    };
    // A whole number of milliseconds, so nothing is lost in the comparison below: 1700000123
    // seconds and 456 milliseconds make 1700000123456.
    constexpr timespec kWhen{1'700'000'123, 456'000'000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileName file = path(QString::fromLatin1(c.name));
        test::writeFile(file, c.bytes);
        test::setModificationTime(file, kWhen);
        const PictureFacts facts = platform.readFacts(file);
        EXPECT_EQ(facts.pixelSize, c.size);
        EXPECT_EQ(facts.fileBytes, c.bytes.size());
        // ASSERT, because the next check dereferences the optional.
        ASSERT_TRUE(facts.modified);
        EXPECT_EQ(facts.modified->toMSecsSinceEpoch(), 1'700'000'123'456);
        // The file and the same bytes in memory tell the same of the picture.
        PictureFacts fromMemory = readPictureFacts(c.bytes);
        // Bytes in memory have no modification time, so the file's is filled in. The comparison
        // then covers all the other facts, the byte count among them.
        fromMemory.modified = facts.modified;
        EXPECT_EQ(fromMemory, facts);
    }
    // Reads the file the loop above wrote, so it has to come after it. With the size, bytes and
    // time cleared nothing may remain: no shot facts are made up for a picture without EXIF.
    const PictureFacts plain = platform.readFacts(path(QStringLiteral("plain.jpg")));
    EXPECT_EQ(shotFacts(plain), PictureFacts{});
}

TEST_F(PictureFactsTest, NothingIsKnownOfWhatIsNoFile) {
    // Opening a FIFO for reading normally blocks until someone writes, so a reader that simply
    // opened the path would hang the test here instead of failing it.
    test::makeFifo(path(QStringLiteral("pipe.jpg")));
    ASSERT_TRUE(test::makeFolder(path(QStringLiteral("folder.jpg"))));
    // A FIFO is not waited on: nothing writes to this one.
    EXPECT_EQ(platform.readFacts(path(QStringLiteral("pipe.jpg"))), PictureFacts{});
    // A folder has a size and a time of its own in the file system, but none of that may be
    // reported as facts of a picture, even under a .jpg name.
    EXPECT_EQ(platform.readFacts(path(QStringLiteral("folder.jpg"))), PictureFacts{});
    EXPECT_EQ(platform.readFacts(path(QStringLiteral("missing.jpg"))), PictureFacts{});
    EXPECT_EQ(platform.readFacts(FileName()), PictureFacts{});
}

// An EXIF block that lies about its counts and offsets, or points in circles: what it says
// that cannot be true is unknown, what it says well is read, and the read ends.
TEST_F(PictureFactsTest, HostileExifGivesUnknownFacts) {
    using namespace test;
    constexpr TiffOrder kOrder = TiffOrder::Intel;
    const auto make = [] { return asciiEntry(kTagMake, "Canon", kOrder); };
    const auto model = [] { return asciiEntry(kTagModel, "Canon EOS R5", kOrder); };
    const auto exposure = [] { return rationalEntry(kTagExposureTime, 1, 125, kOrder); };
    // Both IFDs are passed in by hand, so that a case can give entries and offsets no CameraShot
    // could express.
    const auto block = [](const TiffIfd& ifd0, const TiffIfd& exif) {
        return tiffBlock(ifd0, exif, kOrder);
    };
    // A maker note is the maker's own structure, which Exiv2 parses by the make.
    const auto makerNote = [](const QByteArray& bytes) {
        constexpr std::uint16_t kTagMakerNote = 0x927C;
        constexpr std::uint16_t kUndefined = 7;
        // The count is the number of bytes, since a value of this type is made of single bytes.
        return TiffEntry{kTagMakerNote, kUndefined, std::uint32_t(bytes.size()), bytes, {}};
    };
    // The second member is the offset of the next IFD. Left empty there is none; one case below
    // sets it to the IFD's own offset to make a loop.
    const TiffIfd ifd0{{make(), model()}, {}};
    const TiffIfd exif{{exposure()}, {}};
    const QByteArray good = block(ifd0, exif);

    // The outcomes the cases choose from, from no facts at all to the full set. Which one a case
    // expects says how far the damage may spread: one entry, one IFD or the whole block.
    PictureFacts nothing;
    PictureFacts makeAndModel;
    makeAndModel.make = QStringLiteral("Canon");
    makeAndModel.model = QStringLiteral("Canon EOS R5");
    PictureFacts modelOnly;
    modelOnly.model = makeAndModel.model;
    PictureFacts makeOnly;
    makeOnly.make = makeAndModel.make;
    PictureFacts all = makeAndModel;
    all.exposureTime = ExifRational{1, 125};

    struct Case {
        const char* what;
        QByteArray jpeg;
        PictureFacts expected;
        // False for the two cases whose damage lies in the segment's length. The JPEG's later
        // segments can then not be found reliably, so the pixel size is left unchecked.
        bool sizeKnown = true;
    };
    const QByteArray jpeg = plainJpeg();
    // Some of the numbers: left(20) ends inside the first entry, as the header takes 8 bytes, the
    // entry count 2 and each entry 12. Cutting 9 bytes from the end takes the 8 of the exposure's
    // fraction and one more. A segment length of 1 is impossible because the length counts its own
    // 2 bytes.
    const Case cases[] = {
        {"the well-formed block, for comparison", withExif(jpeg, good), all},
        {"a block cut inside its first IFD", withExif(jpeg, good.left(20)), nothing},
        {"a block cut before the Exif IFD's values", withExif(jpeg, good.left(good.size() - 9)),
         makeAndModel},
        {"an APP1 longer than the file",
         jpeg.left(2) +
             QByteArray("\xFF\xE1\xFF\xF0"
                        "Exif\0\0",
                        10) +
             good,
         nothing, false},
        {"a segment length too short to be one",
         withApp1(jpeg, QByteArray("Exif\0\0", 6) + good, 1), nothing, false},
        {"no TIFF header", withExif(jpeg, QByteArray("XX*\0\x08\0\0\0", 8) + good.mid(8)), nothing},
        {"an empty EXIF block", withExif(jpeg, QByteArray()), nothing},
        {"the first IFD's next IFD is itself",
         withExif(jpeg, block(TiffIfd{{make(), model()}, kFirstIfdOffset}, exif)), all},
        {"the Exif IFD is the first IFD again",
         withExif(
             jpeg,
             block(TiffIfd{{make(), model(), longEntry(kTagExifIfd, kFirstIfdOffset, kOrder)}, {}},
                   TiffIfd{})),
         makeAndModel},
        {"the Exif IFD points at itself",
         [&] {
             // The Exif IFD is written right after IFD0, which has three entries here.
             const std::uint32_t exifAt = kFirstIfdOffset + 2 + 3 * 12 + 4;
             // exifAt steps over IFD0: a 2-byte count, three 12-byte entries (the make, the model
             // and the pointer to this IFD) and the 4-byte offset of the next IFD. Following the
             // pointer again must neither loop nor lose the exposure time already found.
             return withExif(
                 jpeg,
                 block(ifd0, TiffIfd{{exposure(), longEntry(kTagExifIfd, exifAt, kOrder)}, {}}));
         }(),
         all},
        {"an entry with a huge count",
         withExif(jpeg, block(TiffIfd{{[&] {
                                           TiffEntry e = make();
                                           // A valid entry with only its count changed, to nearly
                                           // 2 GiB of text. The make is to be dropped, while the
                                           // model and the exposure time around it are still read.
                                           e.count = 0x7FFFFFFF;
                                           return e;
                                       }(),
                                       model()},
                                      {}},
                              exif)),
         [&] {
             PictureFacts f = modelOnly;
             f.exposureTime = all.exposureTime;
             return f;
         }()},
        {"a value past the end of the block",
         withExif(jpeg, block(TiffIfd{{make(),
                                       [&] {
                                           TiffEntry e = model();
                                           // The offset lies near the top of the 32-bit range, far
                                           // past the end of the block. Only the model is lost,
                                           // since the other entries do not depend on it.
                                           e.offsetOverride = 0xFFFFFF00;
                                           return e;
                                       }()},
                                      {}},
                              exif)),
         [&] {
             PictureFacts f = makeOnly;
             f.exposureTime = all.exposureTime;
             return f;
         }()},
        {"the Exif IFD past the end of the block",
         withExif(jpeg,
                  block(TiffIfd{{make(), model(), longEntry(kTagExifIfd, 0x7FFFFFF0, kOrder)}, {}},
                        TiffIfd{})),
         makeAndModel},
        {"an IFD that claims more entries than the block holds",
         [&] {
             QByteArray lying = good;
             // An IFD starts with its 16-bit entry count, so these two bytes make it 65535. At 12
             // bytes each that is 786420 bytes, far more than the block has, and nothing from this
             // IFD is taken, not even its two good entries.
             lying[int(kFirstIfdOffset)] = '\xFF';
             lying[int(kFirstIfdOffset) + 1] = '\xFF';
             return withExif(jpeg, lying);
         }(),
         nothing},
        {"a Canon maker note whose IFD claims every entry there can be",
         withExif(jpeg, block(ifd0, TiffIfd{{exposure(), makerNote(QByteArray("\xFF\xFF", 2) +
                                                                   QByteArray(64, '\x01'))},
                                            {}})),
         all},
        {"a Nikon maker note whose own header points at itself",
         withExif(
             jpeg,
             block(TiffIfd{{asciiEntry(kTagMake, "NIKON CORPORATION", kOrder), model()}, {}},
                   TiffIfd{{exposure(), makerNote(QByteArray("Nikon\0\x02\x10\0\0II*\0\x08\0\0\0"
                                                             "\x01\0\x01\0\x04\0\x01\0\0\0"
                                                             "\x08\0\0\0\x08\0\0\0",
                                                             36))},
                           {}})),
         [&] {
             PictureFacts f = all;
             // Only the make differs from the full set: the looping maker note must not cost the
             // facts outside it, nor keep the read from ending.
             f.make = QStringLiteral("NIKON CORPORATION");
             return f;
         }()},
        {"values of the wrong type",
         withExif(jpeg, block(TiffIfd{{shortEntry(kTagMake, 7, kOrder), model()}, {}},
                              TiffIfd{{asciiEntry(kTagExposureTime, "1/125", kOrder),
                                       asciiEntry(kTagIsoSpeedRatings, "400", kOrder)},
                                      {}})),
         modelOnly},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileName file = path(QStringLiteral("hostile%1.jpg").arg(number++));
        test::writeFile(file, c.jpeg);
        const PictureFacts facts = platform.readFacts(file);
        EXPECT_EQ(shotFacts(facts), c.expected);
        // The file system knows the length however broken the content is.
        EXPECT_EQ(facts.fileBytes, c.jpeg.size());
        if (c.sizeKnown) {
            EXPECT_EQ(facts.pixelSize, QSize(kWidth, kHeight));
        }
    }
}

// An f-number or focal length that no lens has is a block's fault, not a shot's: it is unknown,
// and the facts beside it still count. The bounds themselves are kept (a pinhole's f/1000, the
// physical limit f/0.5, a telescope's 100 m).
TEST_F(PictureFactsTest, AnFNumberOrFocalLengthNoLensHasIsUnknown) {
    using namespace test;
    constexpr TiffOrder kOrder = TiffOrder::Intel;
    constexpr std::uint32_t kMost = 0xFFFFFFFF;
    struct Case {
        const char* what;
        TiffEntry entry;
        std::optional<double> fNumber{};
        std::optional<double> focalLength{};
        std::optional<int> focalLength35mm{};
    };
    const Case cases[] = {
        {"f/1000", rationalEntry(kTagFNumber, 1000, 1, kOrder), 1000.0},
        {"f/1000.1", rationalEntry(kTagFNumber, 10001, 10, kOrder)},
        {"f/4294967295", rationalEntry(kTagFNumber, kMost, 1, kOrder)},
        {"f/0.5", rationalEntry(kTagFNumber, 1, 2, kOrder), 0.5},
        {"f/0.4", rationalEntry(kTagFNumber, 4, 10, kOrder)},
        {"f/0.0000000002", rationalEntry(kTagFNumber, 1, kMost, kOrder)},
        {"100,000 mm", rationalEntry(kTagFocalLength, 100000, 1, kOrder), {}, 100000.0},
        {"100,000.1 mm", rationalEntry(kTagFocalLength, 1000001, 10, kOrder)},
        {"4294967295 mm", rationalEntry(kTagFocalLength, kMost, 1, kOrder)},
        {"100,000 mm for 35 mm film",
         longEntry(kTagFocalLength35mm, 100000, kOrder),
         {},
         {},
         100000},
        {"100,001 mm for 35 mm film", longEntry(kTagFocalLength35mm, 100001, kOrder)},
        {"4294967295 mm for 35 mm film", longEntry(kTagFocalLength35mm, kMost, kOrder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray tiff = tiffBlock(TiffIfd{{asciiEntry(kTagModel, "E-M1X", kOrder)}, {}},
                                          TiffIfd{{c.entry}, {}}, kOrder);
        PictureFacts expected;
        expected.model = QStringLiteral("E-M1X");
        expected.fNumber = c.fNumber;
        expected.focalLength = c.focalLength;
        expected.focalLength35mm = c.focalLength35mm;
        EXPECT_EQ(shotFacts(readPictureFacts(withExif(plainJpeg(), tiff))), expected);
    }
}

// The block is found among the segments cameras and editors put before it.
TEST_F(PictureFactsTest, FindsTheExifBlockBehindOtherSegments) {
    const QByteArray tiff = test::tiffBlock(fullShot());
    // XMP travels in APP1 segments just as EXIF does, so the marker alone cannot tell them apart;
    // the reader has to look at how the segment begins and go on. The explicit length keeps the
    // NUL after the identifier inside the array.
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42);
    // A segment of 3014 bytes, so the block is not found merely by looking near the start of the
    // file.
    const QByteArray other = QByteArray("ICC_PROFILE\0\x01\x01", 14) + QByteArray(3000, 'p');
    const QByteArray jpeg =
        test::withApp1(test::withApp1(test::withExif(plainJpeg(), tiff), xmp), other);
    EXPECT_EQ(shotFacts(readPictureFacts(jpeg)), fullFacts());
}

// Only so many segments are looked through before the block: a file of thousands of empty
// ones is not a camera's, and walking them all would be a read without end.
TEST_F(PictureFactsTest, LooksThroughABoundedRunOfSegments) {
    struct Case {
        const char* what;
        int emptySegments;
        int fillBytes;  // 0xFF padding before the EXIF segment's marker
        bool found;
    };
    const QByteArray withBlock = test::withExif(plainJpeg(), test::tiffBlock(fullShot()));
    // The limit on segments lies somewhere from 200 up to but not including 1000; the test does
    // not pin it down. A thousand comments take only 4000 bytes, so it is their number and not
    // their size that ends the search. Padding bytes before a marker are allowed by JPEG and do
    // not hide the block.
    for (const Case& c : {Case{"right after the start", 0, 0, true},
                          Case{"after padding before its marker", 0, 7, true},
                          Case{"behind 200 comments", 200, 0, true},
                          Case{"behind 1000 comments", 1000, 0, false}}) {
        SCOPED_TRACE(c.what);
        // Empty comment segments (COM, length 2) between the start marker and the block.
        const QByteArray jpeg = withBlock.left(2) +
                                QByteArray("\xFF\xFE\x00\x02", 4).repeated(c.emptySegments) +
                                QByteArray(c.fillBytes, '\xFF') + withBlock.mid(2);
        const PictureFacts facts = readPictureFacts(jpeg);
        // Past the limit the shot's facts are simply unknown, although the block itself is well
        // formed. The pixel size is not checked here, because shotFacts clears it.
        EXPECT_EQ(shotFacts(facts), c.found ? fullFacts() : PictureFacts{});
    }
}

}  // namespace
}  // namespace zubrik
