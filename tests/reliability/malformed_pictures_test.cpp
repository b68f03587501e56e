// SPDX-License-Identifier: MIT
// Damaged and hostile picture files through the real preview: nothing crashes or hangs, and the
// picture is shown exactly when no message is.
#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImageWriter>
#include <QtMath>

#include <cstdio>
#include <random>
#include <vector>

#include "tests/support/bmp_bytes.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"

namespace zubrik {
namespace {

const QString kFaulty = QStringLiteral("イメージファイルが異常です");

enum class Expect { Shown, Refused, Either };

struct Sample {
    QString name;  // the file name it is listed under
    QByteArray bytes;
    Expect expect;
};

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
    }
    return image;
}

// A 256-colour GIF with a pattern of its own.
QByteArray gif(int width, int height) {
    return test::gifBytes(
        width, height, [](int i) { return qRgb(i, 255 - i, (i * 7) & 0xFF); },
        [](int x, int y) { return x * 5 + y * 3; });
}

// Where a format keeps its picture's width and height, and how it writes them.
struct SizeFields {
    std::vector<qsizetype> widthAt;  // every place the width is kept (GIF: screen and image)
    std::vector<qsizetype> heightAt;
    int bytes;  // 2 or 4
    bool bigEndian;
};

void putField(QByteArray& data, qsizetype at, long long value, const SizeFields& fields) {
    for (int i = 0; i < fields.bytes; ++i) {
        const int shift = 8 * (fields.bigEndian ? fields.bytes - 1 - i : i);
        data[at + i] = static_cast<char>((static_cast<unsigned long long>(value) >> shift) & 0xFF);
    }
}

SizeFields bmpFields() { return {{18}, {22}, 4, false}; }
SizeFields gifFields() {
    return {{test::kGifScreenWidthAt, test::kGifImageWidthAt},
            {test::kGifScreenWidthAt + 2, test::kGifImageWidthAt + 2},
            2,
            false};
}
SizeFields jpegFields(const QByteArray& jpeg) {
    qsizetype frame = jpeg.indexOf("\xFF\xC0");       // baseline frame header
    if (frame < 0) frame = jpeg.indexOf("\xFF\xC2");  // progressive
    EXPECT_GT(frame, 0);
    return {{frame + 7}, {frame + 5}, 2, true};
}

// The good file and the ways it is damaged, each as a file of its own.
// jpeg: a JPEG, decoded at 1/8 scale a row of blocks at a time (sequential) or from its block
// averages (progressive), which previews even when its whole decode would be far too large.
void addDamaged(std::vector<Sample>& samples, const QString& kind, const QString& extension,
                const QByteArray& good, const SizeFields& fields, bool jpeg = false) {
    const auto add = [&](const QString& what, const QByteArray& bytes, Expect expect) {
        samples.push_back({kind + QLatin1Char('-') + what + extension, bytes, expect});
    };
    add(QStringLiteral("intact"), good, Expect::Shown);

    const qsizetype size = good.size();
    for (const qsizetype length :
         {qsizetype(0), qsizetype(1), qsizetype(4), qsizetype(8), qsizetype(16), qsizetype(26),
          qsizetype(40), qsizetype(60), size / 4, size / 2, size * 3 / 4, size - 1}) {
        // Too short for any header: nothing can be shown.
        add(QStringLiteral("truncated-%1").arg(length, 6, 10, QLatin1Char('0')), good.left(length),
            length <= 8 ? Expect::Refused : Expect::Either);
    }
    for (const qsizetype offset :
         {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(6), qsizetype(10),
          qsizetype(14), qsizetype(18), qsizetype(22), qsizetype(28), qsizetype(34), qsizetype(50),
          size / 3, size / 2, size * 2 / 3, size - 2}) {
        QByteArray flipped = good;
        flipped[offset] = static_cast<char>(flipped[offset] ^ 0xFF);
        add(QStringLiteral("flipped-%1").arg(offset, 6, 10, QLatin1Char('0')), flipped,
            Expect::Either);
    }
    std::mt19937 random(static_cast<unsigned>(size));
    for (int round = 0; round < 6; ++round) {
        QByteArray scrambled = good;
        for (int i = 0; i < 12; ++i) {
            scrambled[static_cast<qsizetype>(random() % static_cast<unsigned>(size))] =
                static_cast<char>(random());
        }
        add(QStringLiteral("scrambled-%1").arg(round), scrambled, Expect::Either);
    }

    const long long largest = fields.bytes == 2 ? 0xFFFF : 0x7FFFFFFF;
    const long long negative = fields.bytes == 2 ? 0x8000 : -65535;  // a set sign bit
    struct Header {
        const char* what;
        long long width, height;
        Expect expect;
    };
    const std::vector<Header> headers{
        {"65535x65535", 65535, 65535, Expect::Refused},  // far past the allocation limit
        {"largest", largest, largest, Expect::Refused},
        // 704 megapixels, found by the fuzzer: libjpeg took 2 GB for a progressive one decoded
        // small. Either kind is a panorama's size and is shown, a progressive one from its
        // block averages.
        {"704-megapixels", 20039, 35152, jpeg ? Expect::Shown : Expect::Refused},
        // A top-down BMP has a negative height; 16-bit fields read the sign bit as 32768.
        {"negative-width", negative, 32, Expect::Either},
        {"negative-height", 32, negative, Expect::Either},
        {"zero-by-zero", 0, 0, Expect::Refused},
        {"zero-width", 0, 32, Expect::Refused},  // no pixels to show
        {"zero-height", 32, 0, Expect::Refused},
    };
    for (const Header& header : headers) {
        QByteArray lying = good;
        for (const qsizetype at : fields.widthAt) putField(lying, at, header.width, fields);
        for (const qsizetype at : fields.heightAt) putField(lying, at, header.height, fields);
        add(QStringLiteral("header-%1").arg(QLatin1String(header.what)), lying, header.expect);
    }
}

// A small run-length BMP that uses every kind of code: runs, literal runs, deltas, early ends
// of line and of the picture.
QByteArray runLengthBmp() {
    test::BmpParts parts;
    parts.width = 40;
    parts.height = 30;
    parts.bitsPerPixel = 8;
    parts.compression = 1;
    for (int i = 0; i < 16; ++i) parts.colours.push_back(qRgb(i * 16, 255 - i * 16, i * 7));
    QByteArray codes;
    for (int row = 0; row < 30; ++row) {
        if (row % 5 == 3) {  // skip the rest of this row and two pixels into the next
            codes.append(QByteArray::fromHex("00020201"));
            codes.append(QByteArray::fromHex("0a05"));
        } else {
            codes.append(static_cast<char>(12));
            codes.append(static_cast<char>(row % 16));
            codes.append(QByteArray::fromHex("0005"));  // five indices as they stand
            codes.append(QByteArray::fromHex("0102030405"));
            codes.append('\0');  // padding to a 16-bit word
            codes.append(static_cast<char>(23));
            codes.append(static_cast<char>(15 - row % 16));
        }
        codes.append(QByteArray::fromHex("0000"));
    }
    codes.append(QByteArray::fromHex("0001"));
    parts.pixels = codes;
    return test::bmpBytes(parts);
}

std::vector<Sample> damagedSamples() {
    std::vector<Sample> samples;
    const QByteArray jpeg = encoded(gradient(64, 48), "JPEG");
    addDamaged(samples, QStringLiteral("jpeg"), QStringLiteral(".jpg"), jpeg, jpegFields(jpeg),
               true);
    const QByteArray progressive = test::progressiveJpeg(gradient(64, 48));
    addDamaged(samples, QStringLiteral("progressive"), QStringLiteral(".jpg"), progressive,
               jpegFields(progressive), true);
    // The fuzzer's find as it was: 137 bytes of progressive JPEG claiming 20039 x 35152.
    samples.push_back(
        {QStringLiteral("fuzz-progressive-704-megapixels.jpg"),
         QByteArray::fromBase64(
             "/9j//9sAQwEODg4TERMmFRUmTzUtNU9PT09PTwAAAABPT09PT09PT09PT08uT09PT09PT7GoT09"
             "PT09PT09PT09PT09PT09PT//CABEIiVBORwMBIgACEQEDEQEA+o1x/8QAFxEAAwEAAAAAAAAA"
             "AAAAAAAAAAIEEf/aAAgBAwEBPwGWAAAAAAI="),
         Expect::Refused});
    // One scan repeated 10,000 times: each copy is a whole pass for the decoder.
    samples.push_back({QStringLiteral("progressive-scan-repeated-10000.jpg"),
                       test::withSmallestScanRepeated(progressive, 10000), Expect::Refused});
    addDamaged(samples, QStringLiteral("gif"), QStringLiteral(".gif"), gif(40, 30), gifFields());
    addDamaged(samples, QStringLiteral("bmp"), QStringLiteral(".bmp"),
               encoded(gradient(40, 30), "BMP"), bmpFields());
    addDamaged(samples, QStringLiteral("bmp-rle"), QStringLiteral(".bmp"), runLengthBmp(),
               bmpFields());
    return samples;
}

// Every file of the shared corpus, listed under a picture's name; what is not a picture at all
// (its notes and licences) must be refused whatever it is called.
std::vector<Sample> corpusSamples(const QDir& corpus) {
    std::vector<Sample> samples;
    QDirIterator files(corpus.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QString name = corpus.relativeFilePath(file).replace(u'/', u'_');
        const QString suffix = QFileInfo(file).suffix().toLower();
        const bool picture = suffix == u"bmp" || suffix == u"gif" || suffix == u"jpg";
        if (!picture) name += QStringLiteral(".jpg");
        samples.push_back({QStringLiteral("corpus-") + name, test::readFile(file),
                           picture ? Expect::Either : Expect::Refused});
    }
    return samples;
}

class MalformedPicturesTest : public WindowTest {
protected:
    // Lists the samples in a folder of their own and previews every line, as a click does.
    void previewEach(const std::vector<Sample>& samples) {
        const QString folder = path(QStringLiteral("pictures"));
        settle();
        ASSERT_TRUE(QDir().mkpath(folder));
        QMap<FileName, const Sample*> byName;
        for (const Sample& sample : samples) {
            test::writeFile(folder + QLatin1Char('/') + sample.name, sample.bytes);
            byName.insert(FileName::fromText(sample.name), &sample);
        }
        open();
        settle();
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(folder)));
        ASSERT_TRUE(filesListed());
        auto* files = find<FileList>(QStringLiteral("filList"));
        auto* preview = find<PictureBox>(QStringLiteral("Picture1"));
        settle();
        ASSERT_EQ(files->listCount(), static_cast<int>(samples.size()));
        const qreal ratio = window->devicePixelRatioF();
        const QSize box(qCeil(window->state().maxWidth * ratio),
                        qCeil(window->state().maxHeight * ratio));

        for (int line = 0; line < files->listCount(); ++line) {
            platform.messages.clear();
            files->setSelected(line, true);
            window->filList_Click();
            settle();
            const Sample* found = byName.value(files->fileName());
            settle();
            ASSERT_NE(found, nullptr) << files->fileName().toStdString();
            const Sample& sample = *found;
            SCOPED_TRACE(sample.name.toStdString());
            ++tried;

            const bool refused = platform.messages == QStringList{kFaulty};
            settle();
            EXPECT_TRUE(refused || platform.messages.isEmpty())
                << platform.messages.join(u'|').toStdString();
            settle();
            EXPECT_EQ(window->state().picLoaded, platform.messages.isEmpty());
            EXPECT_EQ(preview->isVisible(), window->state().picLoaded);
            if (window->state().picLoaded) {
                ++shown;
                // Decoded at the size shown, whatever the header claimed.
                settle();
                EXPECT_FALSE(preview->picture().isNull());
                EXPECT_LE(preview->picture().width(), box.width());
                EXPECT_LE(preview->picture().height(), box.height());
            }
            if (sample.expect == Expect::Shown) {
                settle();
                EXPECT_TRUE(window->state().picLoaded);
            } else if (sample.expect == Expect::Refused) {
                settle();
                EXPECT_FALSE(window->state().picLoaded);
            }
        }
        std::printf("%d files previewed, %d shown, %d refused\n", tried, shown, tried - shown);
    }

    int tried = 0;
    int shown = 0;
};

TEST_F(MalformedPicturesTest, DamagedJpegGifAndBmpFilesNeverCrashAndAreShownOrRefused) {
    const std::vector<Sample> samples = damagedSamples();
    previewEach(samples);
    settle();
    EXPECT_GT(tried, 100);
}

// The parts the large view and the loupe ask for, of the same files: decoded within the size
// asked for, or refused, never a crash.
TEST_F(MalformedPicturesTest, PartsOfDamagedFilesAreDecodedOrRefused) {
    const QString file = path(QStringLiteral("part"));
    int decoded = 0;
    for (const Sample& sample : damagedSamples()) {
        SCOPED_TRACE(sample.name.toStdString());
        test::writeFile(file, sample.bytes);
        const LoadedPicture whole =
            platform.loadPicture(FileName::fromText(file), [](QSize) { return QSize(8, 8); });
        const QSize natural =
            whole.error == ErrorNumber::Success ? whole.naturalSize : QSize(64, 64);
        const QRect middle(natural.width() / 2 - 32, natural.height() / 2 - 24, 64, 48);
        for (const QSize size : {QSize(64, 48), QSize(16, 12)}) {
            const LoadedPicture part = platform.loadRegion(FileName::fromText(file), middle, size);
            if (part.error != ErrorNumber::Success) {
                EXPECT_TRUE(part.image.isNull());
                continue;
            }
            ++decoded;
            EXPECT_FALSE(part.image.isNull());
            EXPECT_LE(part.image.width(), size.width());
            EXPECT_LE(part.image.height(), size.height());
        }
    }
    EXPECT_GT(decoded, 0);
}

TEST_F(MalformedPicturesTest, EveryCorpusFileIsShownOrRefused) {
    const QDir corpus(QStringLiteral(ZUBRIK_CORPUS_DIR));
    if (!corpus.exists()) GTEST_SKIP() << "no corpus at " << corpus.path().toStdString();
    const std::vector<Sample> samples = corpusSamples(corpus);
    previewEach(samples);
    settle();
    EXPECT_EQ(tried, static_cast<int>(samples.size()));
    EXPECT_GT(tried, 50);
}

}  // namespace
}  // namespace zubrik
