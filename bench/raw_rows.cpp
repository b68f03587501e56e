// SPDX-License-Identifier: MIT
// A RAW file alone in its folder, previewed from the JPEG the camera embedded in it, against
// the same JPEG beside it as a file of its own.
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/decodes.h"
#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/photo_pixels.h"
#include "bench/rows.h"
#include "tests/support/exif_bytes.h"
#include "tests/support/failing_volume.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/real_platform.h"

namespace zubrik::bench {

namespace {

constexpr int kRuns = 15;
constexpr int kSlowRuns = 3;
constexpr int kQuality = 90;
// A 24-megapixel sensor's 14-bit samples, losslessly compressed: what a NEF's raw data takes.
constexpr qsizetype kRawDataBytes = qsizetype{24} * 1024 * 1024;
// The preview is the twin's own JPEG, so all it may add is reading the RAW file and finding
// the preview in it.
constexpr double kBar = 1.25;

std::string kilobytes(const QString& path) {
    return std::to_string(QFileInfo(path).size() / 1024) + " KB";
}

// Bytes that do not compress, as a sensor's noise does not.
QByteArray rawData() {
    QByteArray bytes(kRawDataBytes, Qt::Uninitialized);
    std::uint32_t state = 2463534242U;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

// A NEF as the camera writes it: IFD0 a reduced copy whose JPEG comes first, the raw data in a
// SubIFD after it.
QByteArray nef(const QByteArray& jpeg) {
    using namespace test;
    const TiffOrder order = TiffOrder::Intel;
    TiffFile file;
    FileIfd ifd0{{plain(longEntry(kTagNewSubfileType, 1, order)),
                  plain(asciiEntry(kTagMake, "NIKON CORPORATION", order)),
                  ifdOffsets(kTagSubIfds, {1}), blobOffset(kTagJpegOffset, 0),
                  plain(longEntry(kTagJpegLength, std::uint32_t(jpeg.size()), order))},
                 -1};
    FileIfd raw{{plain(longEntry(kTagNewSubfileType, 0, order)),
                 plain(longEntry(kTagImageWidth, 6000, order)),
                 plain(longEntry(kTagImageLength, 4000, order)),
                 plain(shortEntry(kTagBitsPerSample, 14, order)),
                 plain(shortEntry(kTagCompression, 34713, order)), blobOffset(kTagStripOffsets, 1),
                 plain(longEntry(kTagStripByteCounts, std::uint32_t(kRawDataBytes), order))},
                -1};
    file.ifds = {ifd0, raw};
    file.blobs = {jpeg, rawData()};
    return tiffFile(file);
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Twins {
    QString jpeg;
    QString raw;
};

// Timed in turns, so that a slower moment of the machine touches both alike; the ratio of each
// run's pair.
void addTwinsRow(const std::string& name, const Twins& twins, int runs, const std::string& bar,
                 Report& report) {
    RealPlatform platform;
    if (previewPicture(platform, twins.raw).size() != shownSize(QSize(6000, 4000)) ||
        previewPicture(platform, twins.jpeg).size() != shownSize(QSize(6000, 4000))) {
        report.add({name, "not measured", "a preview failed", "-", bar, Holds::No});
        return;
    }
    std::vector<double> raws, jpegs;
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            raws.push_back(timeMs([&] { previewPicture(platform, twins.raw); }));
            jpegs.push_back(timeMs([&] { previewPicture(platform, twins.jpeg); }));
        } else {
            jpegs.push_back(timeMs([&] { previewPicture(platform, twins.jpeg); }));
            raws.push_back(timeMs([&] { previewPicture(platform, twins.raw); }));
        }
    }
    const double ratio = medianRatio(raws, jpegs);
    report.add({name, formatMs(median(raws)),
                "its JPEG twin (" + kilobytes(twins.jpeg) + ") " + formatMs(median(jpegs)),
                formatTimes(ratio), bar, bar == "-" ? Holds::NoBar : holdsIf(ratio <= kBar)});
}

}  // namespace

void addRawRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: RAW preview against its JPEG twin\n");
    const std::string name = "10 RAW alone (NEF, 6000 x 4000 JPEG in it) preview";
    const QString jpeg = folder + QStringLiteral("/DSC_0001.JPG");
    if (!writeJpeg(jpeg, PhotoPixels(6000, 4000, 11), kQuality)) {
        report.add({name, "not measured", "the JPEG could not be written", "-", "-", Holds::No});
        return;
    }
    QFile jpegFile(jpeg);
    const QByteArray jpegBytes =
        jpegFile.open(QIODevice::ReadOnly) ? jpegFile.readAll() : QByteArray();
    const QByteArray rawBytes = nef(jpegBytes);
    const QString raw = folder + QStringLiteral("/DSC_0002.NEF");
    if (jpegBytes.isEmpty() || !writeBytes(raw, rawBytes)) {
        report.add(
            {name, "not measured", "the RAW file could not be written", "-", "-", Holds::No});
        return;
    }
    const std::string sized = name + " (" + kilobytes(raw) + ")";
    addTwinsRow(sized + ", local disk", {jpeg, raw}, kRuns, "≤ 1.25 x", report);

    // Read through the tests' FUSE file system, 5 ms for each operation and 20 MB/s, as a
    // slow card: nothing is cached between two opens there.
    const std::string slowName = sized + ", slow volume (5 ms, 20 MB/s)";
    const QString skip = test::FailingVolume::skipReason();
    if (!skip.isEmpty()) {
        report.add(
            {slowName, "not measured", "skipped: " + skip.toStdString(), "-", "-", Holds::NoBar});
        return;
    }
    test::FailingVolume volume(
        QStringList{QStringLiteral("--latency-ms=5"), QStringLiteral("--throughput=20")});
    if (!volume.isMounted() ||
        !writeBytes(volume.backingPath() + QStringLiteral("/DSC_0001.JPG"), jpegBytes) ||
        !writeBytes(volume.backingPath() + QStringLiteral("/DSC_0002.NEF"), rawBytes)) {
        report.add({slowName, "not measured", "no slow volume: " + volume.error().toStdString(),
                    "-", "-", Holds::NoBar});
        return;
    }
    addTwinsRow(slowName,
                {volume.path() + QStringLiteral("/DSC_0001.JPG"),
                 volume.path() + QStringLiteral("/DSC_0002.NEF")},
                kSlowRuns, "-", report);
}

}  // namespace zubrik::bench
