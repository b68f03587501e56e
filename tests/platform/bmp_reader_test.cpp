// SPDX-License-Identifier: MIT
// The BMP reader against Qt's full decode and smooth scaling on the corpus, rows of every
// stored depth and width made here, its bit fields, and run-length files that skip pixels or
// run past the edges.
#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

#include "platform/pictures/bmp_header.h"
#include "platform/pictures/bmp_reader.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/real_platform.h"
#include "tests/support/test_files.h"

namespace zubrik {
namespace {

using test::bmpBytes;
using test::BmpParts;

constexpr qint64 kMostPixels = 512LL * 1024 * 1024 / 4;

BmpPicture readBytes(const QByteArray& bytes, QSize size) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    return readBmp(
        buffer, [size](QSize) { return size; }, kMostPixels);
}

// Premultiplied channel by channel, so that the colour of a transparent pixel does not count.
int largestDifference(const QImage& ours, const QImage& theirs) {
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// Qt widens an n-bit channel by shifting it up (31 becomes 248); we spread it over the full
// range (31 becomes 255). How far apart that puts the two, or -1 where Qt's result is no
// reference: channels wider than 8 bits (Qt gives 0), alpha narrower than 8 bits (premultiplied
// with Qt's short alpha, the colours move too), and run-length files that skip pixels (Qt
// leaves those undefined).
int widenedApart(const BmpLayout& layout, const QImage& ours) {
    if (layout.storage == BmpStorage::Rle4 || layout.storage == BmpStorage::Rle8) {
        return ours.convertToFormat(QImage::Format_ARGB32).hasAlphaChannel() &&
                       [&] {
                           for (int y = 0; y < ours.height(); ++y)
                               for (int x = 0; x < ours.width(); ++x)
                                   if (qAlpha(ours.pixel(x, y)) != 255) return true;
                           return false;
                       }()
                   ? -1
                   : 0;
    }
    if (layout.storage != BmpStorage::BitFields) return 0;
    int apart = 0;
    for (const BmpChannel& channel : {layout.red, layout.green, layout.blue}) {
        const int bits = std::popcount(channel.mask);
        if (bits > 8) return -1;
        if (bits > 0) apart = std::max(apart, (256 >> bits) - 1);
    }
    const int alphaBits = std::popcount(layout.alpha.mask);
    if (alphaBits != 0 && alphaBits != 8) return -1;
    return apart;
}

// The preview box's size for the picture, 273 x 361 at most.
QSize boxSize(QSize natural) {
    const double w = natural.width();
    const double h = natural.height();
    if (h / w > 361.0 / 273.0) return QSize(std::max(1, qRound(361 * w / h)), 361);
    return QSize(273, std::max(1, qRound(273 * h / w)));
}

// Every corpus file both readers decode, but the bad ones (no right answer) and those Qt reads
// out of place (an OS/2 file with a short colour table: Qt reads 256 entries into the pixels).
TEST(BmpReaderTest, MatchesQtsDecodeAndSmoothScalingOnTheCorpus) {
    const QDir corpus(QStringLiteral(ZUBRIK_CORPUS_DIR "/bmpsuite-2.8"));
    if (!corpus.exists()) GTEST_SKIP() << "no corpus at " << corpus.path().toStdString();
    int compared = 0;
    for (const char* folder : {"g", "q"}) {
        QDirIterator files(corpus.filePath(QLatin1String(folder)), {QStringLiteral("*.bmp")},
                           QDir::Files);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QLatin1String("pal8os2sp.bmp"))) continue;
            SCOPED_TRACE(path.toStdString());
            const QByteArray bytes = test::readFile(path);
            const QImage whole = QImageReader(path).read();
            const BmpPicture natural = readBytes(bytes, QSize());
            if (natural.verdict != BmpVerdict::Decoded || whole.isNull()) continue;
            QByteArray headerBytes = bytes;
            QBuffer header(&headerBytes);
            ASSERT_TRUE(header.open(QIODevice::ReadOnly));
            BmpLayout layout;
            ASSERT_EQ(readBmpHeader(header, layout), BmpHeaderVerdict::Understood);
            const int apart = widenedApart(layout, natural.image);
            if (apart < 0) continue;
            ++compared;

            EXPECT_EQ(natural.naturalSize, whole.size());
            EXPECT_LE(largestDifference(natural.image, whole), apart);
            // Qt's smooth scaling of indexed pictures is not an average: scaled from colour.
            const QImage wholeColour = whole.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QSize natural_ = whole.size();
            for (const QSize size : {QSize((natural_.width() + 2) / 3, (natural_.height() + 1) / 2),
                                     boxSize(natural_), QSize(1, 1)}) {
                const BmpPicture ours = readBytes(bytes, size);
                ASSERT_EQ(ours.verdict, BmpVerdict::Decoded);
                ASSERT_EQ(ours.image.size(), size);
                const QImage theirs =
                    wholeColour.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                EXPECT_LE(largestDifference(ours.image, theirs), apart + 3)
                    << size.width() << " x " << size.height();
            }
        }
    }
    EXPECT_GT(compared, 40);
}

// A picture larger than one read, shrunk in both directions and stored both ways up.
TEST(BmpReaderTest, ALargePictureShrinksLikeQtsSmoothScaling) {
    QImage picture(1500, 1100, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, ((x ^ y) * 5) & 0xFF));
        }
    }
    QByteArray bmp;
    QBuffer out(&bmp);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&out, "BMP"));
    out.close();
    for (const QSize size : {QSize(273, 200), QSize(1499, 1), QSize(7, 1099), QSize(1500, 550)}) {
        const BmpPicture ours = readBytes(bmp, size);
        ASSERT_EQ(ours.verdict, BmpVerdict::Decoded);
        EXPECT_EQ(ours.naturalSize, picture.size());
        EXPECT_LE(largestDifference(ours.image, picture.scaled(size, Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation)),
                  4)
            << size.width() << " x " << size.height();
    }
}

// The stored value of the pixel at (x, y), spread so that neighbours and rows differ.
std::uint32_t storedValue(int x, int y, int bits) {
    const std::uint32_t mixed =
        std::uint32_t(x + 1) * 0x9E3779B1u ^ std::uint32_t(y + 7) * 0x85EBCA77u;
    const std::uint32_t value = mixed ^ (mixed >> 13);
    return bits == 32 ? value : value & ((1u << bits) - 1);
}

// A channel widened to eight bits over its full range, rounded.
int widened(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t most = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    return int((std::uint64_t(value) * 255 * 2 + most) / (std::uint64_t{2} * most));
}

// One stored depth: the header's bits and compression, its masks (bit fields), and the colour
// a stored value stands for.
struct StoredDepth {
    const char* name;
    int bits;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks;   // red, green, blue as written to the file, if any
    std::vector<std::uint32_t> readAs;  // red, green, blue as the pixels mean them
};

// A distinct colour for each index of a table.
QRgb tableColour(std::uint32_t index) {
    return qRgb(int((index * 67 + 13) & 0xFF), int((index * 151 + 101) & 0xFF),
                int((index * 29 + 200) & 0xFF));
}

QRgb expectedColour(const StoredDepth& depth, std::uint32_t value) {
    if (depth.bits <= 8) return tableColour(value);
    return qRgb(widened(value, depth.readAs[0]), widened(value, depth.readAs[1]),
                widened(value, depth.readAs[2]));
}

// The rows as a file stores them: bottom row first unless top-down, each row padded to four
// bytes with a byte no pixel of these pictures could be mistaken for, and the unused low bits
// of a last part-byte set.
QByteArray storedRows(int width, int height, int bits, bool topDown) {
    const int rowBytes = (width * bits + 31) / 32 * 4;
    QByteArray out;
    for (int stored = 0; stored < height; ++stored) {
        const int y = topDown ? stored : height - 1 - stored;
        QByteArray row;
        if (bits < 8) {
            const int perByte = 8 / bits;
            for (int x = 0; x < width; x += perByte) {
                unsigned byte = 0;
                for (int i = 0; i < perByte; ++i) {
                    const unsigned value =
                        x + i < width ? storedValue(x + i, y, bits) : (1u << bits) - 1;
                    byte |= value << (8 - bits * (i + 1));
                }
                row.append(static_cast<char>(byte));
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t value = storedValue(x, y, bits);
                for (int i = 0; i < bits / 8; ++i) row.append(static_cast<char>(value >> (8 * i)));
            }
        }
        out += row.leftJustified(rowBytes, '\xEE');
    }
    return out;
}

// Every row of every stored depth needs 0 to 3 bytes of padding at one width or another; a
// reader that gets the stride wrong reads the padding as pixels or the next row out of place.
TEST(BmpReaderTest, RowsOfEveryDepthAndWidthAreReadPastTheirPadding) {
    const std::vector<StoredDepth> depths{
        {"1 bit", 1, 0, {}, {}},
        {"4 bits", 4, 0, {}, {}},
        {"8 bits", 8, 0, {}, {}},
        {"16 bits 5-5-5", 16, 0, {}, {0x7C00, 0x03E0, 0x001F}},
        {"16 bits 5-6-5 bit fields", 16, 3, {0xF800, 0x07E0, 0x001F}, {0xF800, 0x07E0, 0x001F}},
        {"24 bits", 24, 0, {}, {0xFF0000, 0x00FF00, 0x0000FF}},
        {"32 bits, top byte unused", 32, 0, {}, {0xFF0000, 0x00FF00, 0x0000FF}},
        {"32 bits bit fields, red low",
         32,
         3,
         {0x0000FF, 0x00FF00, 0xFF0000},
         {0x0000FF, 0x00FF00, 0xFF0000}},
        {"32 bits bit fields 10-10-10",
         32,
         3,
         {0x3FF00000, 0x000FFC00, 0x000003FF},
         {0x3FF00000, 0x000FFC00, 0x000003FF}},
    };
    constexpr int kHeight = 3;
    std::set<int> paddingsSeen;
    for (const StoredDepth& depth : depths) {
        // Enough widths that a row ends in each byte of its last four, whole bytes or not.
        const int widest = std::max(5, 40 / depth.bits + 1);
        for (int width = 1; width <= widest; ++width) {
            for (const bool topDown : {false, true}) {
                std::ostringstream trace;
                trace << depth.name << ", " << width << " wide, "
                      << (topDown ? "top-down" : "bottom-up");
                SCOPED_TRACE(trace.str());
                BmpParts parts;
                parts.width = width;
                parts.height = topDown ? -kHeight : kHeight;
                parts.bitsPerPixel = depth.bits;
                parts.compression = depth.compression;
                parts.masks = depth.masks;
                if (depth.bits <= 8) {
                    for (std::uint32_t i = 0; i < (1u << depth.bits); ++i) {
                        parts.colours.push_back(tableColour(i));
                    }
                }
                parts.pixels = storedRows(width, kHeight, depth.bits, topDown);
                paddingsSeen.insert(int(parts.pixels.size() / kHeight) -
                                    (width * depth.bits + 7) / 8);

                const BmpPicture picture = readBytes(bmpBytes(parts), QSize());
                ASSERT_EQ(picture.verdict, BmpVerdict::Decoded);
                ASSERT_EQ(picture.image.size(), QSize(width, kHeight));
                const QImage image = picture.image.convertToFormat(QImage::Format_ARGB32);
                int wrong = 0;
                for (int y = 0; y < kHeight; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const QRgb expected = expectedColour(depth, storedValue(x, y, depth.bits));
                        if (image.pixel(x, y) != expected && wrong++ == 0) {
                            ADD_FAILURE()
                                << "first wrong pixel at " << x << ", " << y << ": " << std::hex
                                << image.pixel(x, y) << " instead of " << expected;
                        }
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
    EXPECT_EQ(paddingsSeen, (std::set<int>{0, 1, 2, 3}));
}

BmpParts bitFields(int bits, std::vector<std::uint32_t> masks, std::uint32_t pixel) {
    BmpParts parts;
    parts.bitsPerPixel = bits;
    parts.compression = 3;
    parts.infoHeaderSize = masks.size() > 3 ? 108 : 40;
    parts.masks = std::move(masks);
    for (int i = 0; i < bits / 8; ++i) parts.pixels.append(static_cast<char>(pixel >> (8 * i)));
    while (parts.pixels.size() % 4 != 0) parts.pixels.append('\0');
    return parts;
}

TEST(BmpReaderTest, BitFieldChannelsSpanTheFullRange) {
    const struct {
        const char* name;
        BmpParts parts;
        QRgb expected;
    } cases[] = {
        {"5-6-5 white", bitFields(16, {0xF800, 0x07E0, 0x001F}, 0xFFFF), qRgb(255, 255, 255)},
        {"5-6-5 half red", bitFields(16, {0xF800, 0x07E0, 0x001F}, 0x8000), qRgb(132, 0, 0)},
        {"2-3-1 white", bitFields(16, {0x0030, 0x000E, 0x0001}, 0x003F), qRgb(255, 255, 255)},
        {"10-10-10 white", bitFields(32, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FFFFFFF),
         qRgb(255, 255, 255)},
        {"11-11-10 green", bitFields(32, {0xFFE00000, 0x001FFC00, 0x000003FF}, 0x001FFC00),
         qRgb(0, 255, 0)},
        {"no blue", bitFields(16, {0xFF00, 0x00FF, 0}, 0xFFFF), qRgb(255, 255, 0)},
        {"1-bit alpha, opaque", bitFields(16, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0xFC00),
         qRgba(255, 0, 0, 255)},
        {"1-bit alpha, clear", bitFields(16, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0x7C00),
         qRgba(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const BmpPicture picture = readBytes(bmpBytes(c.parts), QSize());
        ASSERT_EQ(picture.verdict, BmpVerdict::Decoded) << c.name;
        EXPECT_EQ(picture.image.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(0, 0),
                  qPremultiply(c.expected))
            << c.name;
    }
}

// A 4-colour table for the run-length cases; index 0 is not black, so a skipped pixel left as
// index 0 (or anything else from the table) shows.
const std::vector<QRgb> kTable{qRgb(10, 200, 30), qRgb(250, 20, 20), qRgb(20, 20, 250),
                               qRgb(240, 240, 0)};

BmpParts runLength(int bits, int width, int height, const QByteArray& codes) {
    BmpParts parts;
    parts.width = width;
    parts.height = height;
    parts.bitsPerPixel = bits;
    parts.compression = bits == 8 ? 1 : 2;
    parts.colours = kTable;
    parts.pixels = codes;
    return parts;
}

constexpr QRgb kClear = 0;
const QRgb A = kTable[0], B = kTable[1], C = kTable[2];

// Rows as shown, top first.
using Rows = std::vector<std::vector<QRgb>>;

// Through the loader, as the preview gets it: skipped pixels are transparent, never a colour
// the codes did not write, and codes that point outside the picture are cut at its edge.
TEST(BmpReaderTest, RunLengthCodesThatSkipOrOverrunGiveDefinedPixels) {
    const struct {
        const char* name;
        BmpParts parts;
        Rows expected;
    } cases[] = {
        {"delta skips two pixels and a row",
         runLength(8, 4, 3,
                   QByteArray::fromHex("0100"
                                       "0002"
                                       "0201"
                                       "0101"
                                       "0001")),
         {{kClear, kClear, kClear, kClear},
          {kClear, kClear, kClear, B},
          {A, kClear, kClear, kClear}}},
        {"end of line early, end of picture early",
         runLength(8, 3, 3,
                   QByteArray::fromHex("0202"
                                       "0000"
                                       "0101"
                                       "0001")),
         {{kClear, kClear, kClear}, {B, kClear, kClear}, {C, C, kClear}}},
        {"a run past the right edge is cut",
         runLength(8, 2, 2,
                   QByteArray::fromHex("ff01"
                                       "0000"
                                       "0102")),
         {{C, kClear}, {B, B}}},
        {"an index past the table is black, not outside it",
         runLength(8, 2, 1,
                   QByteArray::fromHex("02c8"
                                       "0001")),
         {{qRgb(0, 0, 0), qRgb(0, 0, 0)}}},
        {"a delta far past the top ends the picture",
         runLength(8, 2, 2,
                   QByteArray::fromHex("0101"
                                       "0002"
                                       "ffff"
                                       "0202")),
         {{kClear, kClear}, {B, kClear}}},
        {"codes cut off in the middle of a literal run",
         runLength(8, 4, 1, QByteArray::fromHex("000401")),
         {{B, kClear, kClear, kClear}}},
        {"4-bit runs alternate two indices, literal runs are padded",
         runLength(4, 5, 2,
                   QByteArray::fromHex("0312"
                                       "0000"
                                       "0005012340"
                                       "00"
                                       "0001")),
         {{A, B, C, kTable[3], qRgb(0, 0, 0)}, {B, C, B, kClear, kClear}}},
        {"no codes at all", runLength(4, 2, 2, QByteArray()), {{kClear, kClear}, {kClear, kClear}}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RealPlatform platform;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileName path = test::pathIn(folder, QStringLiteral("rle.bmp"));
        test::writeFile(path, bmpBytes(c.parts));
        const LoadedPicture picture = platform.loadPicture(path, [](QSize n) { return n; });
        ASSERT_EQ(picture.error, ErrorNumber::Success);
        const QImage image = picture.image.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(int(c.expected[0].size()), int(c.expected.size())));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb expected = c.expected[y][x];
                const QRgb got = image.pixel(x, y);
                if (expected == kClear) {
                    EXPECT_EQ(qAlpha(got), 0) << x << ", " << y;
                } else {
                    EXPECT_EQ(got, expected) << x << ", " << y;
                }
            }
        }
    }
}

// The corpus's run-length files, good and bad, with the heap full of a pattern first, so that
// anything left undefined would be neither a table colour nor transparent. The files made to
// skip pixels show some transparent; the good ones none.
TEST(BmpReaderTest, CorpusRunLengthFilesHoldOnlyTableColoursOrTransparency) {
    enum class Skips { None, Some, Unknown };
    const QDir corpus(QStringLiteral(ZUBRIK_CORPUS_DIR "/bmpsuite-2.8"));
    if (!corpus.exists()) GTEST_SKIP() << "no corpus at " << corpus.path().toStdString();
    RealPlatform platform;
    int checked = 0;
    const struct {
        const char* name;
        Skips skips;
    } cases[] = {
        {"g/pal4rle.bmp", Skips::None},       {"g/pal8rle.bmp", Skips::None},
        {"q/pal4rlecut.bmp", Skips::Some},    {"q/pal4rletrns.bmp", Skips::Some},
        {"q/pal8rlecut.bmp", Skips::Some},    {"q/pal8rletrns.bmp", Skips::Some},
        {"b/badrle.bmp", Skips::Unknown},     {"b/badrle4.bmp", Skips::Unknown},
        {"b/badrle4bis.bmp", Skips::Unknown}, {"b/badrle4ter.bmp", Skips::Unknown},
        {"b/badrlebis.bmp", Skips::Unknown},  {"b/badrleter.bmp", Skips::Unknown},
    };
    for (const auto& c : cases) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        const QString path = corpus.filePath(QLatin1String(name));
        QByteArray bytes = test::readFile(path);
        QBuffer header(&bytes);
        ASSERT_TRUE(header.open(QIODevice::ReadOnly));
        BmpLayout layout;
        ASSERT_EQ(readBmpHeader(header, layout), BmpHeaderVerdict::Understood);
        const std::set<QRgb> table(layout.colours.begin(), layout.colours.end());
        for (int round = 0; round < 4; ++round) {
            void* blocks[8];
            for (void*& block : blocks) {
                block = std::malloc(std::size_t(layout.width) * layout.height * 4);
                std::memset(block, 0xA5 + round, std::size_t(layout.width) * layout.height * 4);
            }
            for (void* block : blocks) std::free(block);
            const LoadedPicture picture =
                platform.loadPicture(FileName::fromText(path), [](QSize n) { return n; });
            ASSERT_EQ(picture.error, ErrorNumber::Success);
            const QImage image = picture.image.convertToFormat(QImage::Format_ARGB32);
            int transparent = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    ASSERT_TRUE(qAlpha(pixel) == 0 || table.count(pixel) == 1)
                        << x << ", " << y << ": " << std::hex << pixel;
                    transparent += qAlpha(pixel) == 0 ? 1 : 0;
                }
            }
            if (c.skips == Skips::None) {
                EXPECT_EQ(transparent, 0);
            } else if (c.skips == Skips::Some) {
                EXPECT_GT(transparent, 0);
            }
        }
        ++checked;
    }
    EXPECT_EQ(checked, 12);
}

// What the reader leaves alone it leaves cleanly, and the loader hands it to Qt's reader.
TEST(BmpReaderTest, KindsItDoesNotReadAreLeftToQt) {
    QByteArray png;
    QBuffer out(&png);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QImage small(8, 6, QImage::Format_RGB32);
    small.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(small.save(&out, "PNG"));
    BmpParts twoBits;
    twoBits.bitsPerPixel = 2;
    twoBits.colours = kTable;
    twoBits.pixels = QByteArray(4, '\0');
    BmpParts sixtyFour;
    sixtyFour.bitsPerPixel = 64;
    sixtyFour.pixels = QByteArray(8, '\0');
    BmpParts rleMismatch = runLength(8, 2, 2, QByteArray::fromHex("0001"));
    rleMismatch.compression = 2;  // RLE4 codes for an 8-bit picture
    const struct {
        const char* name;
        QByteArray bytes;
        BmpVerdict expected;
    } cases[] = {
        {"a PNG", png, BmpVerdict::NotHandled},
        {"2 bits a pixel", bmpBytes(twoBits), BmpVerdict::NotHandled},
        {"64 bits a pixel", bmpBytes(sixtyFour), BmpVerdict::NotHandled},
        {"a compression that does not fit the depth", bmpBytes(rleMismatch),
         BmpVerdict::NotHandled},
        {"cut inside the header", bmpBytes(twoBits).left(30), BmpVerdict::NotHandled},
        {"zero width", bmpBytes(BmpParts{0, 1, 24, 0, 40, {}, {}, {}}), BmpVerdict::Faulty},
        {"run-length stored top-down", bmpBytes(runLength(8, 2, -2, QByteArray::fromHex("0001"))),
         BmpVerdict::Faulty},
        {"past the allocation limit", bmpBytes(BmpParts{30000, 30000, 24, 0, 40, {}, {}, {}}),
         BmpVerdict::Faulty},
    };
    for (const auto& c : cases) {
        bool asked = false;
        QByteArray data = c.bytes;
        QBuffer buffer(&data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const BmpPicture picture = readBmp(
            buffer,
            [&asked](QSize n) {
                asked = true;
                return n;
            },
            kMostPixels);
        EXPECT_EQ(picture.verdict, c.expected) << c.name;
        EXPECT_TRUE(picture.image.isNull()) << c.name;
        EXPECT_FALSE(asked) << c.name;
    }

    // Through the loader, the PNG and the 2-bit file (Qt reads neither as BMP... the PNG it
    // reads as PNG) fall back to Qt.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RealPlatform platform;
    test::writeFile(test::pathIn(folder, "png.bmp"), png);
    const LoadedPicture shown =
        platform.loadPicture(test::pathIn(folder, "png.bmp"), [](QSize) { return QSize(4, 3); });
    ASSERT_EQ(shown.error, ErrorNumber::Success);
    EXPECT_EQ(shown.naturalSize, QSize(8, 6));
    EXPECT_EQ(shown.image.size(), QSize(4, 3));
}

}  // namespace
}  // namespace zubrik
