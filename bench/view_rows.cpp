// SPDX-License-Identifier: MIT
// The large view of a 24-megapixel photo on a 1920 x 1080 view.
#include "bench/view_rows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/memory_probe.h"
#include "bench/photo_pixels.h"
#include "platform/pictures/real_picture_decoder.h"
#include "ui/large_view/large_view.h"

namespace zubrik::bench {

namespace {

constexpr const char* kArgument = "--view-memory";
constexpr QSize kView(1920, 1080);
constexpr int kRuns = 15;
constexpr double kFitBar = 1.3;
constexpr double kPartBar = 0.6;
constexpr int kPans = 16;

// Four times the view's pixels at four bytes each, in MB of 1024 x 1024 bytes.
constexpr double kMemoryBarMb = 4.0 * kView.width() * kView.height() * 4 / (1024 * 1024);

// Runs the event loop until the view has nothing left to decode.
bool settle(const LargeView& view) {
    // Asleep until the worker's result comes, as the program's own event loop is.
    for (int turn = 0; turn < 100'000 && view.isDecoding(); ++turn) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();
    return !view.isDecoding();
}

void press(LargeView& view, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&view, &down);
}

FileName nameOf(const QString& path) { return FileName::fromText(path); }

void addFitRow(LargeView& view, const QString& photo, Report& report) {
    const std::string name = "8 large view 6000 x 4000 q90 fitted to 1920 x 1080";
    std::vector<double> fits, quarters;
    for (int run = 0; run < kRuns; ++run) {
        const auto fit = [&] {
            view.showFile(nameOf(photo));
            settle(view);
        };
        const auto quarter = [&] { decodeJpegScaled(photo, 4); };
        if (run % 2 == 0) {
            fits.push_back(timeMs(fit));
            quarters.push_back(timeMs(quarter));
        } else {
            quarters.push_back(timeMs(quarter));
            fits.push_back(timeMs(fit));
        }
    }
    if (view.fittedPicture().size() != QSize(1620, 1080)) {
        report.add(
            {name, "not measured", "the view showed no fitted picture", "-", "-", Holds::No});
        return;
    }
    const double ratio = medianRatio(fits, quarters);
    report.add({name, formatMs(median(fits)),
                "libjpeg 1/4 in-process " + formatMs(median(quarters)), formatTimes(ratio),
                "≤ 1.3 x", holdsIf(ratio <= kFitBar)});
}

void addPartRow(const QString& photo, Report& report) {
    const std::string name = "8 same picture, 1:1 part of 800 x 600";
    RealPictureDecoder decoder;
    const QRect part(2600, 1700, 800, 600);
    std::vector<double> parts, fulls;
    QSize got;
    for (int run = 0; run < kRuns; ++run) {
        const auto region = [&] {
            got = decoder.loadRegion(nameOf(photo), part, part.size()).image.size();
        };
        const auto full = [&] { decodeJpegScaled(photo, 1); };
        if (run % 2 == 0) {
            parts.push_back(timeMs(region));
            fulls.push_back(timeMs(full));
        } else {
            fulls.push_back(timeMs(full));
            parts.push_back(timeMs(region));
        }
    }
    if (got != part.size()) {
        report.add({name, "not measured", "the part was not decoded", "-", "-", Holds::No});
        return;
    }
    const double ratio = medianRatio(parts, fulls);
    report.add({name, formatMs(median(parts)), "libjpeg full decode " + formatMs(median(fulls)),
                formatTimes(ratio), "≤ 0.6 x", holdsIf(ratio <= kPartBar)});
}

void addMemoryRow(const QString& photo, const QString& warmUp, Report& report) {
    const std::string name =
        "8 same picture, view peak above idle: fitted, Z, " + std::to_string(kPans) + " pans";
    const std::optional<QString> output =
        runThisProgram({QString::fromLatin1(kArgument), photo, warmUp});
    QString text = output.value_or(QStringLiteral("the probe did not finish"));
    QTextStream fields(&text);
    QString verdict;
    long idle = 0;
    long above = 0;
    qint64 held = 0;
    fields >> verdict >> idle >> above >> held;
    if (verdict != QLatin1String("ok")) {
        report.add({name, "not measured", text.toStdString(), "-", "-", Holds::No});
        return;
    }
    const double aboveMb = above / 1024.0;
    report.add({name, formatMb(aboveMb) + " over idle " + formatMb(idle / 1024.0),
                "pictures held at most " + formatMb(held / (1024.0 * 1024.0)), "-",
                "< " + formatMb(kMemoryBarMb) + " (4 x the view)",
                holdsIf(aboveMb < kMemoryBarMb)});
}

}  // namespace

bool isViewMemoryRun(int argc, char** argv) {
    return argc == 4 && std::strcmp(argv[1], kArgument) == 0;
}

int viewMemoryMain(int argc, char** argv) {
    QApplication app(argc, argv);
    setPictureAllocationLimit();
    const QString photo = QString::fromLocal8Bit(argv[2]);
    const QString warmUp = QString::fromLocal8Bit(argv[3]);
    RealPictureDecoder decoder;
    LargeView view(decoder);
    view.resize(kView);
    view.show();
    // The plugin and the threads started, as in a program already showing pictures.
    view.showFile(nameOf(warmUp));
    settle(view);
    press(view, Qt::Key_Z);
    settle(view);
    press(view, Qt::Key_Z);
    const bool reset = resetPeak();
    const long idle = statusKb("VmRSS");
    qint64 held = 0;
    view.showFile(nameOf(photo));
    bool settled = settle(view);
    held = std::max(held, view.heldBytes());
    press(view, Qt::Key_Z);
    settled = settle(view) && settled;
    held = std::max(held, view.heldBytes());
    for (int i = 0; i < kPans; ++i) {
        press(view, i % 4 == 3 ? Qt::Key_Down : Qt::Key_Right);
        press(view, Qt::Key_Right);
        settled = settle(view) && settled;
        held = std::max(held, view.heldBytes());
    }
    const long peak = statusKb("VmHWM");
    if (!reset || !settled || view.actualPart().isNull() || peak < 0) {
        std::printf("failed %s\n", !reset ? "no peak reset" : "no part shown");
        return 0;
    }
    std::printf("ok %ld %ld %lld\n", idle, peak - idle, static_cast<long long>(held));
    return 0;
}

void addViewRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: the large view\n");
    const QString photo = folder + QStringLiteral("/view-6000x4000.jpg");
    const QString warmUp = folder + QStringLiteral("/view-warm-up.jpg");
    if (!writeJpeg(photo, PhotoPixels(6000, 4000, 11), 90) ||
        !writeJpeg(warmUp, PhotoPixels(64, 48, 11), 90)) {
        report.add({"8 large view", "not measured", "the picture could not be written", "-", "-",
                    Holds::No});
        return;
    }
    RealPictureDecoder decoder;
    LargeView view(decoder);
    view.resize(kView);
    view.show();
    // Warm: the file in the page cache and the worker started.
    view.showFile(nameOf(photo));
    settle(view);
    decodeJpegScaled(photo, 4);
    addFitRow(view, photo, report);
    addPartRow(photo, report);
    addMemoryRow(photo, warmUp, report);
}

}  // namespace zubrik::bench
