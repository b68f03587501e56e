// SPDX-License-Identifier: MIT
// BMP read at the box size against Qt's full decode and smooth scaling, its peak memory, and
// the refusal of a JPEG made of one scan repeated.
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/decodes.h"
#include "bench/measure.h"
#include "bench/memory_probe.h"
#include "bench/photo_pixels.h"
#include "bench/rows.h"
#include "platform/pictures/jpeg_scan_count.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/real_platform.h"

namespace zubrik::bench {

namespace {

// Writes one synthetic photo as 24, 32 and 8 bit BMP files, times the preview of each against the
// full decode, and runs probes for the memory of the 24 bit one. It then builds two JPEGs with a
// scan repeated, one far past the scan limit and one just within it, and times the refusal of the
// first and the preview of the second. Reported times are medians, while the reported preview peak
// is the worst of its runs.
constexpr int kRuns = 9;
constexpr int kProbeRuns = 3;
constexpr double kSpeedBar = 4.0;
constexpr double kPeakBarMb = 8;
constexpr double kRefusalBarMs = 1000;

// Appends the value low byte first, as BMP stores its fields, whatever the byte order of the
// machine.
void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

// Writes a bottom-up BMP of 8 (a 6 x 7 x 6 colour cube), 24 or 32 bits a pixel, a row at a
// time, as a camera or an editor stores it.
bool writeBmp(const QString& path, const PhotoPixels& pixels, int bits) {
    const int width = pixels.width();
    const int height = pixels.height();
    // BMP rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 +
    // 31) / 32 is 4, so the row takes 16 bytes, one of them padding.
    const qint64 rowBytes = (qint64(width) * bits + 31) / 32 * 4;
    const int colours = bits == 8 ? 252 : 0;
    QByteArray head("BM");
    // The two headers take 14 + 40 bytes and each palette entry 4, so pixels start at byte 54, or
    // at 54 + 1008 = 1062 with 252 colours.
    const quint32 offset = 54 + 4 * colours;
    put32(head, static_cast<quint32>(offset + rowBytes * height));
    put32(head, 0);
    put32(head, offset);
    put32(head, 40);
    put32(head, static_cast<quint32>(width));
    // A positive height tells readers that the bottom row comes first, which the loop over y below
    // must match.
    put32(head, static_cast<quint32>(height));
    // Two 16-bit fields in one write: the single plane in the low half and the bit depth in the
    // high half.
    put32(head, 1 | (static_cast<quint32>(bits) << 16));
    put32(head, 0);
    put32(head, static_cast<quint32>(rowBytes * height));
    put32(head, 2835);
    put32(head, 2835);
    put32(head, static_cast<quint32>(colours));
    put32(head, 0);
    for (int i = 0; i < colours; ++i) {
        // The mask clears the alpha that qRgb sets, as the fourth byte of an entry is reserved.
        // Low byte first, the entry becomes blue, green, red, 0.
        put32(head, qRgb((i / 42) * 51, (i / 6 % 7) * 42, (i % 6) * 51) & 0xFFFFFF);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size()) return false;
    std::vector<uint8_t> rgb(std::size_t(width) * 3);
    // The row starts as zeros and the loop writes pixels only, so the padding bytes stay zero.
    QByteArray row(rowBytes, '\0');
    for (int y = height - 1; y >= 0; --y) {
        pixels.row(y, rgb.data());
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = rgb.data() + std::size_t(x) * 3;
            if (bits == 8) {
                // The index must follow the palette's order. White gives levels 5, 6 and 5, so 5 *
                // 42 + 6 * 6 + 5 = 251, the last entry.
                row[x] =
                    static_cast<char>(p[0] * 6 / 256 * 42 + p[1] * 7 / 256 * 6 + p[2] * 6 / 256);
            } else {
                char* o = row.data() + std::size_t(x) * (bits / 8);
                o[0] = static_cast<char>(p[2]);
                o[1] = static_cast<char>(p[1]);
                o[2] = static_cast<char>(p[0]);
                if (bits == 32) o[3] = 0;
            }
        }
        if (file.write(row) != row.size()) return false;
    }
    // QFile buffers its writes, so a full disk may show only when the buffer is flushed.
    return file.flush();
}

void addSpeedRow(const std::string& what, const QString& path, QSize natural, bool withBar,
                 Report& report) {
    RealPlatform platform;
    const std::string name = what + " (" + std::to_string(QFileInfo(path).size() / 1024) +
                             " KB) at " + formatSize(shownSize(natural));
    // An untimed decode each way checks that there is something to measure and also brings the
    // file into the system's cache before the first timed run.
    if (previewPicture(platform, path).size() != shownSize(natural) ||
        fullDecodeScaled(path).isNull()) {
        report.add({name, "not measured", "the picture did not decode", "-", "-", Holds::No});
        return;
    }
    std::vector<double> previews, fulls;
    for (int run = 0; run < kRuns; ++run) {
        // The two ways alternate, so a slow phase of the machine falls on both.
        previews.push_back(timeMs([&] { previewPicture(platform, path); }));
        fulls.push_back(timeMs([&] { fullDecodeScaled(path); }));
    }
    const double ratio = medianRatio(fulls, previews);
    report.add({name, formatMs(median(previews)),
                "Qt full decode + smooth scale " + formatMs(median(fulls)), formatFaster(ratio),
                withBar ? "≥ 4 x faster" : "-",
                withBar ? holdsIf(ratio >= kSpeedBar) : Holds::NoBar});
}

void addPeakRow(const QString& path, const QString& tiny, QSize natural, Report& report) {
    const std::string name = "3 same BMP, peak above idle";
    double worst = 0;
    std::vector<double> times;
    for (int run = 0; run < kProbeRuns; ++run) {
        // One failed probe, or a preview of the wrong size, gives up the whole row.
        const ProbeResult probe = runProbe(ProbeKind::Preview, path, tiny);
        if (!probe.decoded || probe.size != shownSize(natural)) {
            report.add({name, "not measured", "the probe failed: " + probe.failure.toStdString(),
                        "-", "-", Holds::No});
            return;
        }
        worst = std::max(worst, probe.peakAboveIdleMb);
        times.push_back(probe.ms);
    }
    // Run once and for comparison only: its failure changes the text but not whether the row
    // holds.
    const ProbeResult full = runProbe(ProbeKind::FullDecode, path, tiny);
    std::string figure = "+";
    figure += formatMb(worst);
    figure += " (" + formatMs(median(times)) + ")";
    report.add({name, figure,
                full.decoded ? "Qt full decode + smooth scale +" + formatMb(full.peakAboveIdleMb)
                             : "Qt full decode failed",
                "-", "< 8 MB", holdsIf(worst < kPeakBarMb)});
}

// Progressive writing splits the picture into several scans, which gives the repetition a small
// one to copy. A failed encode returns an empty array.
QByteArray progressiveJpeg(const PhotoPixels& pixels) {
    QImage image(pixels.width(), pixels.height(), QImage::Format_RGB888);
    for (int y = 0; y < pixels.height(); ++y) pixels.row(y, image.scanLine(y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    return writer.write(image) ? bytes : QByteArray();
}

// Empty bytes count as a failure before the file is even created.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void addScanBombRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: a JPEG of one scan repeated 10,000 times\n");
    const QByteArray jpeg = progressiveJpeg(PhotoPixels(1600, 1200, 41));
    const QString bomb = folder + QStringLiteral("/scans-10010.jpg");
    // Just within the bound: what the most scans a file may have cost to decode.
    const QString most = folder + QStringLiteral("/scans-256.jpg");
    // The file names count ten scans from the encoder itself: 10,000 repeats make 10,010, and ten
    // fewer than the limit of 256 lands exactly on it.
    if (!writeBytes(bomb, test::withSmallestScanRepeated(jpeg, 10000)) ||
        !writeBytes(most, test::withSmallestScanRepeated(
                              progressiveJpeg(PhotoPixels(6000, 4000, 43)), kMostJpegScans - 10))) {
        report.add({"3 JPEG scan bomb", "not measured", "the files could not be written", "-", "-",
                    Holds::No});
        return;
    }
    RealPlatform platform;
    bool refused = true;
    std::vector<double> refusals;
    refusals.reserve(kRuns);
    for (int run = 0; run < kRuns; ++run) {
        refusals.push_back(timeMs([&] {
            // A single run that does not refuse settles the verdict. Later runs then skip the
            // load, but their times are not printed, since the row says "shown" instead.
            refused = refused && platform.loadPicture(FileName::fromText(bomb), shownSize).error ==
                                     ErrorNumber::InvalidPicture;
        }));
    }
    std::vector<double> mostTimes;
    mostTimes.reserve(3);
    bool shown = true;
    for (int run = 0; run < 3; ++run) {
        mostTimes.push_back(
            timeMs([&] { shown = shown && !previewPicture(platform, most).isNull(); }));
    }
    std::string comparison = "6000 x 4000 of 256 scans, the most let through, ";
    comparison += shown ? "previews in " : "fails in ";
    comparison += formatMs(median(mostTimes));
    // Only the refusal decides whether the row holds; the picture at the limit appears just in the
    // comparison.
    report.add({"3 JPEG 1600 x 1200, smallest scan repeated 10,000 times (" +
                    std::to_string(QFileInfo(bomb).size() / 1024) + " KB), refused",
                refused ? formatMs(median(refusals)) : "shown", comparison, "-",
                "refused, ≤ 1000 ms", holdsIf(refused && median(refusals) <= kRefusalBarMs)});
}

}  // namespace

void addBmpRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: BMP previews at the box size\n");
    const QSize natural(6000, 4000);
    const PhotoPixels pixels(natural.width(), natural.height(), 37);
    const QString tiny = folder + QStringLiteral("/tiny-16x16.bmp");
    const QString rgb24 = folder + QStringLiteral("/bmp24-6000x4000.bmp");
    const QString rgb32 = folder + QStringLiteral("/bmp32-6000x4000.bmp");
    const QString indexed = folder + QStringLiteral("/bmp8-6000x4000.bmp");
    // The tiny picture and the 24 bit file are needed by the rows below, so without them nothing
    // further is measured, the JPEG rows included.
    if (!writeBmp(tiny, PhotoPixels(16, 16), 24) || !writeBmp(rgb24, pixels, 24)) {
        report.add({"3 BMP 6000 x 4000", "not measured", "the pictures could not be written", "-",
                    "-", Holds::No});
        return;
    }
    addSpeedRow("3 BMP 6000 x 4000, 24 bit", rgb24, natural, true, report);
    addPeakRow(rgb24, tiny, natural, report);
    if (writeBmp(rgb32, pixels, 32)) {
        addSpeedRow("3 BMP 6000 x 4000, 32 bit", rgb32, natural, false, report);
    }
    // At 4 bytes a pixel this file takes about 96 MB. It is removed even after a failed write,
    // which may leave part of it behind.
    QFile::remove(rgb32);
    if (writeBmp(indexed, pixels, 8)) {
        addSpeedRow("3 BMP 6000 x 4000, 8 bit", indexed, natural, false, report);
    }
    QFile::remove(indexed);
    addScanBombRows(folder, report);
}

}  // namespace zubrik::bench
