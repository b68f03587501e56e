// SPDX-License-Identifier: MIT
// Large folders: listing one into the file list, and numbering against thousands of names.
#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "bench/rows.h"
#include "core/numbering.h"
#include "tests/support/real_platform.h"
#include "ui/controls/file_list.h"

namespace zubrik::bench {

namespace {

// Each measurement makes its own folder of empty files, takes the median of eleven timed runs and
// holds it against a bar of 100 ms. The file list is driven as a shown widget, with the events it
// causes counted in the time, while the numbering is called directly with a callback that asks the
// real file system. The outcome is checked before a time is reported: a wrong entry count or a
// wrong number gives a "not measured" row that does not hold its bar.
constexpr int kListedFiles = 10000;
constexpr int kTakenNumbers = 9989;  // photo0000 .. photo9988, with photo.jpg 9,990 names
// Odd, so the median is a time that was really measured, the sixth of eleven.
constexpr int kRuns = 11;
constexpr double kBarMs = 100;

bool makeEmptyFiles(const QString& folder, const QStringList& names) {
    if (!QDir().mkpath(folder)) return false;
    // Each file closes at the end of its turn, so thousands of names never hold more than one
    // descriptor open here.
    for (const QString& name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly)) return false;
    }
    return true;
}

void addFileListRows(const QString& folder, Report& report) {
    const QString large = folder + QStringLiteral("/ten-thousand");
    QStringList names;
    // Mixed case and all three extensions, so matching and ordering do real work.
    const char* extensions[] = {"jpg", "JPG", "gif", "bmp"};
    // 7919 shares no factor with 10,000, so the numbers come out of order yet none repeats: 0
    // gives Holiday_00000.jpg, 1 gives scan_07919.JPG, 2 gives scan_05838.gif.
    for (int i = 0; i < kListedFiles; ++i) {
        names.append(QStringLiteral("%1_%2.%3")
                         .arg(i % 3 == 0 ? QStringLiteral("Holiday") : QStringLiteral("scan"))
                         .arg((i * 7919) % kListedFiles, 5, 10, QLatin1Char('0'))
                         .arg(QLatin1String(extensions[i % 4])));
    }
    const std::string name = "5 file list of 10,000 files";
    if (!makeEmptyFiles(large, names)) {
        report.add(
            {name, "not measured", "the folder could not be made", "-", "< 100 ms", Holds::No});
        return;
    }

    RealPlatform platform;
    FileList list(platform);
    list.resize(273, 400);
    // Showing the list and handling its first events happens before the clock starts.
    list.show();
    QApplication::processEvents();
    std::vector<double> opens, rereads;
    for (int run = 0; run < kRuns; ++run) {
        // Leaves the folder outside the timing, so that each timed setPath changes the path again.
        list.setPath(FileName());
        QApplication::processEvents();
        opens.push_back(timeMs([&] {
            list.setPath(FileName::fromText(large));
            QApplication::processEvents();
        }));
        rereads.push_back(timeMs([&] {
            list.refresh();
            QApplication::processEvents();
        }));
    }
    if (list.listCount() != kListedFiles) {
        report.add({name, "not measured",
                    "listed " + std::to_string(list.listCount()) + " of 10,000", "-", "< 100 ms",
                    Holds::No});
        return;
    }
    // Both medians must stay under the bar; one slow figure fails the row.
    const double rereadMs = median(rereads);
    const double openMs = median(opens);
    report.add({name, "re-read " + formatMs(rereadMs),
                "first listing (setPath) " + formatMs(openMs), "-", "< 100 ms each",
                holdsIf(rereadMs < kBarMs && openMs < kBarMs)});
}

void addNumberingRow(const QString& folder, Report& report) {
    const QString numbered = folder + QStringLiteral("/numbered");
    QStringList names{QStringLiteral("photo.jpg")};
    for (int i = 0; i < kTakenNumbers; ++i) {
        names.append(QStringLiteral("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    }
    const std::string name = "5 numbering, 9,990 names taken (real files)";
    if (!makeEmptyFiles(numbered, names)) {
        report.add(
            {name, "not measured", "the folder could not be made", "-", "< 100 ms", Holds::No});
        return;
    }
    RealPlatform platform;
    const std::string where = numbered.toStdString();
    // Every question about a name goes to the disk, which is the cost being measured.
    const PathTaken taken = [&](const std::string& path) {
        return platform.exists(FileName::fromStdString(path));
    };
    NumberedTarget target;
    std::vector<double> times;
    times.reserve(kRuns);
    for (int run = 0; run < kRuns; ++run) {
        times.push_back(timeMs([&] { target = numberedTarget("photo.jpg", where, taken); }));
    }
    // Numbers 0 to 9988 are taken, so the first free one equals their count, 9989. Only the last
    // run's target is looked at.
    if (target.exhausted || target.number != kTakenNumbers) {
        report.add(
            {name, "not measured", "numbering gave " + target.path, "-", "< 100 ms", Holds::No});
        return;
    }
    const double ms = median(times);
    report.add({name, formatMs(ms), "9,990 exists() calls, then photo9989.jpg", "-", "< 100 ms",
                holdsIf(ms < kBarMs)});
}

}  // namespace

void addListingRows(const QString& folder, Report& report) {
    // Progress goes to stderr, apart from the report that main prints on stdout.
    std::fprintf(stderr, "bench: large folders\n");
    addFileListRows(folder, report);
    addNumberingRow(folder, report);
}

}  // namespace zubrik::bench
