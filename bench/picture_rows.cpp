// SPDX-License-Identifier: MIT
// The preview against libjpeg's own scaled decode and against the plain full decode.
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/decodes.h"
#include "bench/gif_writer.h"
#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/memory_probe.h"
#include "bench/photo_pixels.h"
#include "bench/rows.h"
#include "tests/support/real_platform.h"

// Times the program's preview of JPEG and GIF pictures against other decodes of the same file and
// adds the results to the report. addPictureRows writes a tiny JPEG first, because the JPEG rows
// use it as a baseline, then runs the ordinary JPEG, two huge ones and a GIF in turn. Each step
// writes its picture, checks that it previews at the expected size, repeats the timings and
// reports medians. A step that cannot measure adds a failed row instead, and the later steps still
// run.
extern char** environ;

namespace zubrik::bench {

namespace {

constexpr int kPhotoQuality = 90;
constexpr int kJpegRuns = 25;
constexpr int kProbeRuns = 5;
constexpr int kFullProbeRuns = 3;
constexpr int kOtherFormatRuns = 7;
constexpr double kDjpegBar = 1.15;
constexpr double kFullDecodeBar = 2.0;
constexpr double kPeakBarMb = 64;

std::string text(const QString& value) { return value.toStdString(); }

// Wall time of a whole run of a program, or -1 when it cannot be started or fails.
double processMs(const std::vector<std::string>& arguments) {
    // The pointers borrow the strings in arguments, which must stay alive and unchanged until the
    // spawn. The list has to end in a null pointer.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Started before the spawn, so the figure includes process creation, loading and exit as well
    // as the decode.
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    // Looks the program up in PATH and hands on this process's environment.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    const double ms = millisecondsSince(start);
    // A run killed by a signal or ending with a nonzero status counts as failed, however long it
    // took.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// Output goes to /dev/null, so writing the decoded picture to a disk adds nothing to the time.
std::vector<std::string> djpegEighth(const QString& path) {
    return {"djpeg", "-scale", "1/8", "-outfile", "/dev/null", text(path)};
}

// Marked as No rather than NoBar, so a row that could not be measured counts among the missed
// bars.
void failedRow(Report& report, const std::string& row, const std::string& why) {
    report.add({row, "not measured", why, "-", "-", Holds::No});
}

// Reports up to three comparisons for one photo: libjpeg's 1/8 decode in this process, the djpeg
// program, and a full decode followed by scaling. The first and last have bars; djpeg is optional
// and only informs.
void addJpegRows(const QString& folder, const QString& tiny, Report& report) {
    std::fprintf(stderr, "bench: 6000 x 4000 JPEG preview\n");
    const QString photo = folder + QStringLiteral("/photo-6000x4000.jpg");
    if (!writeJpeg(photo, PhotoPixels(6000, 4000, 11), kPhotoQuality)) {
        failedRow(report, "1 JPEG 6000 x 4000", "the picture could not be written");
        return;
    }
    const std::string name = "1 JPEG 6000 x 4000 q90 (" +
                             std::to_string(QFileInfo(photo).size() / 1024) + " KB) at " +
                             formatSize(shownSize(QSize(6000, 4000)));

    RealPlatform platform;
    // Warm: the plugin loaded and the file in the page cache, as in a program already running.
    const QImage preview = previewPicture(platform, photo);
    // The size is kept for the row's text, and an empty one means the reference decode failed.
    const QSize reference = decodeJpegScaled(photo, 8);
    fullDecodeScaled(photo);
    if (preview.size() != shownSize(QSize(6000, 4000)) || reference.isEmpty()) {
        failedRow(report, name, "the preview or the reference decode failed");
        return;
    }
    // A trial run: any failure, a missing program included, gives -1 and drops the djpeg timings.
    const bool haveDjpeg = processMs(djpegEighth(photo)) >= 0;

    // Interleaved, so that a slower moment of the machine touches every figure alike.
    std::vector<double> previews, references, fulls, djpegs, djpegStarts;
    for (int run = 0; run < kJpegRuns; ++run) {
        // Turn about, so that neither always runs on the other's warmed caches.
        if (run % 2 == 0) {
            previews.push_back(timeMs([&] { previewPicture(platform, photo); }));
            references.push_back(timeMs([&] { decodeJpegScaled(photo, 8); }));
        } else {
            references.push_back(timeMs([&] { decodeJpegScaled(photo, 8); }));
            previews.push_back(timeMs([&] { previewPicture(platform, photo); }));
        }
        fulls.push_back(timeMs([&] { fullDecodeScaled(photo); }));
        if (haveDjpeg) {
            djpegs.push_back(processMs(djpegEighth(photo)));
            // The same program on a 16 x 16 picture costs almost nothing but its start, which is
            // subtracted from the large run's time below.
            djpegStarts.push_back(processMs(djpegEighth(tiny)));
        }
    }
    const double previewMs = median(previews);
    // Ratios run by run, each against the figure timed beside it: the machine's slower
    // moments then weigh on both sides alike.
    const double toReference = medianRatio(previews, references);
    // The ratio is the median of the paired ratios, so it need not equal the quotient of the two
    // medians printed beside it.
    report.add(
        {name, formatMs(previewMs),
         "libjpeg 1/8 in-process (" + formatSize(reference) + ") " + formatMs(median(references)),
         formatTimes(toReference), "≤ 1.15 x", holdsIf(toReference <= kDjpegBar)});
    if (haveDjpeg) {
        // With medians of 60 ms for the photo and 4 ms for the tiny picture, the decode is taken
        // as 56 ms.
        const double djpegMs = median(djpegs) - median(djpegStarts);
        report.add({"1 same picture, cross-check", formatMs(previewMs),
                    "djpeg -scale 1/8 process less its start on 16 x 16 " + formatMs(djpegMs),
                    formatTimes(previewMs / djpegMs), "-", Holds::NoBar});
    } else {
        report.add({"1 same picture, cross-check", formatMs(previewMs), "djpeg not found", "-", "-",
                    Holds::NoBar});
    }
    // Full decodes come first here, so a larger value means a faster preview: 300 ms against 100
    // ms gives 3, which meets the bar of 2.
    const double speedUp = medianRatio(fulls, previews);
    report.add({"1 same picture", formatMs(previewMs),
                "full decode + smooth scale " + formatMs(median(fulls)), formatFaster(speedUp),
                "≥ 2 x faster", holdsIf(speedUp >= kFullDecodeBar)});
}

struct HugeJpeg {
    QSize natural;
    bool progressive;
    const char* file;
    std::string name;
};

// Measures time and peak memory through runProbe, first for the preview, then for the full decode.
// A failing full decode is a finding to print, while a failing preview fails the row.
void addHugeJpegRow(const HugeJpeg& picture, const QString& folder, const QString& tiny,
                    Report& report) {
    std::fprintf(stderr, "bench: %s\n", picture.name.c_str());
    const QSize natural = picture.natural;
    const QString huge = folder + QLatin1Char('/') + QLatin1String(picture.file);
    const std::string& name = picture.name;
    if (!writeJpeg(huge, PhotoPixels(natural.width(), natural.height(), 23), kPhotoQuality,
                   picture.progressive)) {
        failedRow(report, name, "the picture could not be written");
        return;
    }

    std::vector<double> times;
    double worstPeak = 0;
    bool allPreviewed = true;
    QString failure;
    for (int run = 0; run < kProbeRuns; ++run) {
        const ProbeResult probe = runProbe(ProbeKind::Preview, huge, tiny);
        // A picture of the wrong size is a failure too, since its time and memory would not be
        // comparable.
        if (!probe.decoded || probe.size != shownSize(natural)) {
            // One bad run is enough to fail the row; the loop goes on, and the last failure is the
            // one reported.
            allPreviewed = false;
            failure = probe.failure.isEmpty() ? QStringLiteral("wrong size") : probe.failure;
            continue;
        }
        times.push_back(probe.ms);
        // The worst run is kept, not the median, because the memory bar has to hold in all runs.
        worstPeak = std::max(worstPeak, probe.peakAboveIdleMb);
    }
    std::vector<double> fullTimes;
    double fullPeak = 0;
    QString fullFailure;
    for (int run = 0; run < kFullProbeRuns; ++run) {
        const ProbeResult probe = runProbe(ProbeKind::FullDecode, huge, tiny);
        if (!probe.decoded) {
            // The first failure ends the loop, but its peak still counts: it shows how much memory
            // was taken before giving up.
            fullFailure = probe.failure;
            fullPeak = std::max(fullPeak, probe.peakAboveIdleMb);
            break;
        }
        fullTimes.push_back(probe.ms);
        fullPeak = std::max(fullPeak, probe.peakAboveIdleMb);
    }

    if (!allPreviewed) {
        failedRow(report, name, "the preview failed: " + text(failure));
        return;
    }
    // Past the check above no run was skipped, so times holds kProbeRuns values.
    const double previewMs = median(times);
    const std::string comparison =
        fullTimes.empty()
            ? "full decode fails (" + text(fullFailure) + "), peak +" + formatMb(fullPeak)
            : "full decode + smooth scale " + formatMs(median(fullTimes)) + ", peak +" +
                  formatMb(fullPeak);
    // Only the peak decides whether the row holds, and exactly 64 MB misses. The times are
    // informative.
    report.add({name, formatMs(previewMs) + ", peak +" + formatMb(worstPeak), comparison,
                fullTimes.empty() ? "-" : formatFaster(median(fullTimes) / previewMs),
                "previews, peak < 64 MB", holdsIf(worstPeak < kPeakBarMb)});
}

void addFormatRow(const std::string& name, const QString& path, QSize natural, Report& report) {
    // These first decodes check both ways and also warm them up, so the timed runs below do not
    // pay for first use.
    RealPlatform platform;
    if (previewPicture(platform, path).size() != shownSize(natural) ||
        fullDecodeScaled(path).isNull()) {
        failedRow(report, name, "the picture did not decode");
        return;
    }
    std::vector<double> previews, fulls;
    for (int run = 0; run < kOtherFormatRuns; ++run) {
        previews.push_back(timeMs([&] { previewPicture(platform, path); }));
        fulls.push_back(timeMs([&] { fullDecodeScaled(path); }));
    }
    report.add({name + " (" + std::to_string(QFileInfo(path).size() / 1024) + " KB)",
                formatMs(median(previews)), "full decode + smooth scale " + formatMs(median(fulls)),
                formatFaster(medianRatio(fulls, previews)), "-", Holds::NoBar});
}

void addGifRow(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: GIF preview\n");
    const QSize gifSize(4000, 3000);
    const QString gif = folder + QStringLiteral("/large-4000x3000.gif");
    if (writeGif(gif, PhotoPixels(gifSize.width(), gifSize.height(), 31))) {
        addFormatRow("3 GIF 4000 x 3000, 256 colours", gif, gifSize, report);
    } else {
        failedRow(report, "3 GIF 4000 x 3000", "the picture could not be written");
    }
}

}  // namespace

void addPictureRows(const QString& folder, Report& report) {
    const QString tiny = folder + QStringLiteral("/tiny-16x16.jpg");
    if (!writeJpeg(tiny, PhotoPixels(16, 16), kPhotoQuality)) {
        failedRow(report, "1-2 JPEG", "a picture could not be written");
        return;
    }
    addJpegRows(folder, tiny, report);
    // At four bytes a pixel the full picture would take about 403 MB, far over the 64 MB bar, so a
    // preview cannot pass by decoding it whole.
    addHugeJpegRow({QSize(12000, 8400), false, "huge-12000x8400.jpg",
                    "2 JPEG 12000 x 8400 (100.8 MP) preview, peak above idle"},
                   folder, tiny, report);
    // Progressive files spread each block's data over several scans, which usually makes a decoder
    // hold coefficients for the whole picture. That makes this the harder case for the memory bar.
    addHugeJpegRow({QSize(16000, 16000), true, "huge-16000x16000-progressive.jpg",
                    "2 JPEG 16000 x 16000 (256 MP) progressive preview, peak above idle"},
                   folder, tiny, report);
    addGifRow(folder, report);
}

}  // namespace zubrik::bench
