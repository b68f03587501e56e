// SPDX-License-Identifier: MIT
#include "bench/ahead_memory.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/memory_probe.h"
#include "bench/photo_pixels.h"
#include "bench/settle.h"
#include "tests/support/real_platform.h"
#include "tests/support/seam.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/file_list.h"
#include "ui/main/form1.h"

namespace zubrik::bench {

namespace {

// Measures the memory that walking a folder of photos takes, with pictures decoded ahead and, for
// comparison, on the click. addAheadMemoryRows makes the files and has measure start this program
// once for each way; the child enters through isAheadMemoryRun and aheadMemoryMain and answers
// with one line of text, which measure parses. Each way gets its own process, so memory held by
// one run cannot enter the other's figures.
constexpr const char* kArgument = "--ahead-memory";
constexpr int kPresses = 12;
constexpr double kBarMb = 32;

// One child's answer in MB. While ok is false only failure means anything.
struct Measured {
    bool ok = false;
    double ratio = 0;
    double idleMb = 0;
    double aboveMb = 0;
    QString failure;
};

// The scale factor multiplies the screen's own ratio: a screen at 1 gives 2, but one already at 2
// gives 4, so the child reports the ratio it really had.
Measured measure(const QString& folder, const QString& warmUp, bool ahead) {
    Measured measured;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    std::optional<QString> output =
        runThisProgram({QString::fromLatin1(kArgument), folder, warmUp,
                        ahead ? QStringLiteral("ahead") : QStringLiteral("on-the-click")},
                       environment);
    if (!output) {
        measured.failure = QStringLiteral("the probe did not finish");
        return measured;
    }
    // The order must match the child's printf: "ok 2.00 51200 20480" gives ratio 2, 50 MB idle and
    // 20 MB above it. Any other first word makes the whole line the failure text.
    QTextStream fields(&*output);
    QString verdict;
    long idle = 0;
    long above = 0;
    fields >> verdict >> measured.ratio >> idle >> above;
    measured.ok = verdict == QLatin1String("ok");
    if (!measured.ok) measured.failure = *output;
    measured.idleMb = idle / 1024.0;
    measured.aboveMb = above / 1024.0;
    return measured;
}

}  // namespace

// Five counts the program name, the flag, the two folders and the mode, just as measure passes
// them.
bool isAheadMemoryRun(int argc, char** argv) {
    return argc == 5 && std::strcmp(argv[1], kArgument) == 0;
}

// Opens the window on a folder of one small JPEG (the decoder loaded counts as idle), then
// opens the photos' folder and presses Down, pausing after each press until the decodes ahead
// are done; the peak is taken from before the photos' folder is opened.
int aheadMemoryMain(int argc, char** argv) {
    QApplication app(argc, argv);
    setPictureAllocationLimit();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString warmUp = QString::fromLocal8Bit(argv[3]);
    const bool ahead = std::strcmp(argv[4], "ahead") == 0;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(warmUp);
    RealPlatform platform;
    Form1 window(platform, platform, platform);
    QDir::setCurrent(previous);
    test::Seam::setDecodingAhead(window.previews(), ahead);
    window.show();
    // The start folder is read on the lists' workers first.
    runUntil([&window] { return window.settled(); });
    window.dirList_Change();
    untilSettled(window);
    test::Seam::waitUntilIdle(window.previews());
    auto* list = window.findChild<FileList*>(QStringLiteral("filList"));
    auto* folders = window.findChild<DirectoryList*>(QStringLiteral("dirList"));
    const auto press = [&] {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(list, &down);
        untilSettled(window);
        test::Seam::waitUntilIdle(window.previews());
    };
    const bool warm = window.state().picLoaded;
    const bool reset = resetPeak();
    const long idle = statusKb("VmRSS");
    const bool opened = folders->setPath(FileName::fromText(folder));
    untilSettled(window);
    test::Seam::waitUntilIdle(window.previews());
    for (int i = 0; i < kPresses; ++i) press();
    const long peak = statusKb("VmHWM");
    if (!reset || !warm || !opened || !window.state().picLoaded) {
        std::printf("failed %s\n", reset ? "no picture shown" : "no peak reset");
        return 1;
    }
    std::printf("ok %.2f %ld %ld\n", window.devicePixelRatioF(), idle, peak - idle);
    return 0;
}

void addAheadMemoryRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: memory of the decodes ahead\n");
    const std::string name = "4 decodes ahead, Down key over 6000 x 4000 photos, peak above idle";
    const QString source = folder + QStringLiteral("/ahead-memory");
    const QString warmUp = folder + QStringLiteral("/ahead-memory-warm-up");
    const QString picture = folder + QStringLiteral("/ahead-memory-photo.jpg");
    // mkpath goes first because it also creates the parent folder that the photo is written to.
    // One photo is encoded and linked 16 times, four more than the presses.
    const bool made =
        QDir().mkpath(warmUp) && writeJpeg(picture, PhotoPixels(6000, 4000, 47), 90) &&
        writeJpeg(warmUp + QStringLiteral("/small.jpg"), PhotoPixels(16, 16, 47), 90) &&
        makeFolderOfLinks(picture, source, kPresses + 4);
    if (!made) {
        report.add({name, "not measured", "the folder could not be made", "-", "-", Holds::No});
        return;
    }
    const Measured ahead = measure(source, warmUp, true);
    const Measured onClick = measure(source, warmUp, false);
    if (!ahead.ok || !onClick.ok) {
        report.add({name, "not measured", (ahead.failure + onClick.failure).toStdString(), "-", "-",
                    Holds::No});
        return;
    }
    // The child prints two decimals, so "2.00" parses to exactly 2. At any other ratio the row
    // cannot hold, however small the figure.
    const bool atRatio2 = ahead.ratio == 2;
    std::string figure = formatMb(ahead.aboveMb);
    figure += " over idle ";
    figure += formatMb(ahead.idleMb);
    std::string comparison = "decoded on the click ";
    comparison += formatMb(onClick.aboveMb);
    report.add({name + ", pixel ratio " + std::to_string(int(ahead.ratio)), figure, comparison, "-",
                "< 32 MB at ratio 2", holdsIf(atRatio2 && ahead.aboveMb < kBarMb)});
}

}  // namespace zubrik::bench
