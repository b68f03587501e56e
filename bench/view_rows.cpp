// SPDX-License-Identifier: MIT
// The large view of a 24-megapixel photo on a 1920 x 1080 view.
#include "bench/view_rows.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/memory_probe.h"
#include "bench/photo_pixels.h"
#include "bench/settle.h"
#include "platform/pictures/real_picture_decoder.h"
#include "tests/support/real_platform.h"
#include "tests/support/seam.h"
#include "ui/controls/file_list.h"
#include "ui/large_view/large_view.h"
#include "ui/main/form1.h"

namespace zubrik::bench {

namespace {

// Measures how fast the large view shows a 6000 x 4000 JPEG and how much memory that takes, one
// report row per question. addViewRows() writes the pictures, warms a view up and runs the rows in
// turn; the median of the fitted row is handed to the Down-key row as its comparison. For the
// memory row the program starts itself again with this argument, because a process's peak would
// otherwise include what the other rows used. viewMemoryMain() prints one line in that child, and
// addMemoryRow() parses it. A row whose result fails its check is reported as not measured, with
// Holds::No.
constexpr const char* kArgument = "--view-memory";
constexpr QSize kView(1920, 1080);
constexpr int kRuns = 15;
// Limits on the view's time divided by libjpeg's: at 1.3, a fit may take 130 ms where the quarter
// decode takes 100. The report texts spell both ratios out by hand, so change them together with
// these.
constexpr double kFitBar = 1.3;
constexpr double kPartBar = 0.6;
// Each pan is two key presses, so 32 in all.
constexpr int kPans = 16;
constexpr int kAheadPictures = 8;  // seven steps down a folder, walked twice
constexpr int kAheadRounds = 2;
constexpr double kAheadBarMs = 15;

// The view over idle at 24 MP, with its decodes ahead.
constexpr double kMemoryBarMb = 64;
constexpr int kMemoryDowns = 4;

// Runs the event loop until the view has nothing left to decode.
bool settle(const LargeView& view) {
    // Asleep until the worker's result comes, as the program's own event loop is.
    for (int turn = 0; turn < 100'000 && view.isDecoding(); ++turn) {
        // Each turn sleeps until an event arrives, so the limit counts wake-ups and not time.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // One more pass, without sleeping, handles what the last result queued before the caller looks
    // at the view.
    QApplication::processEvents();
    return !view.isDecoding();
}

// Sent straight to the view, so its handler has run when this returns, and neither focus nor an
// active window is needed.
void press(LargeView& view, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&view, &down);
}

FileName nameOf(const QString& path) { return FileName::fromText(path); }

// Notes a paint of the view that shows what `wanted` waits for; the paint itself is done once
// the event that brought it has been handled.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget& view) : view_(view) { view.installEventFilter(this); }
    std::function<bool()> wanted;
    // Stays true until the caller clears it, which must happen before each step that waits for it.
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &view_ && event->type() == QEvent::Paint && wanted && wanted()) {
            painted = true;
        }
        // False lets the event go on to the view; true would swallow the paint being waited for.
        return false;
    }

private:
    QWidget& view_;
};

// The fitted decode's median, for the rows that follow.
double addFitRow(LargeView& view, const QString& photo, Report& report) {
    const std::string name = "8 large view 6000 x 4000 q90 fitted to 1920 x 1080";
    std::vector<double> fits, quarters;
    for (int run = 0; run < kRuns; ++run) {
        const auto fit = [&] {
            view.showFile(nameOf(photo));
            settle(view);
        };
        const auto quarter = [&] { decodeJpegScaled(photo, 4); };
        // The order changes from run to run so that neither side always profits from what the
        // other left in the caches. Of 15 runs, the fit goes first in 8 and the quarter decode in
        // 7.
        if (run % 2 == 0) {
            fits.push_back(timeMs(fit));
            quarters.push_back(timeMs(quarter));
        } else {
            quarters.push_back(timeMs(quarter));
            fits.push_back(timeMs(fit));
        }
    }
    // The photo fits the view by its height: 1080 / 4000 is 0.27, and 6000 x 0.27 gives 1620. With
    // any other size the times belong to some other picture, or to none.
    if (view.fittedPicture().size() != QSize(1620, 1080)) {
        report.add(
            {name, "not measured", "the view showed no fitted picture", "-", "-", Holds::No});
        return 0;
    }
    const double ratio = medianRatio(fits, quarters);
    report.add({name, formatMs(median(fits)),
                "libjpeg 1/4 in-process " + formatMs(median(quarters)), formatTimes(ratio),
                "≤ 1.3 x", holdsIf(ratio <= kFitBar)});
    return median(fits);
}

// The view opened from the main window on a folder of 24 MP photos: Down, at a user's pace
// (the next picture decoded ahead, for the preview and for the view), until the view has
// painted the next photo.
void addAheadRow(const QString& folder, double fitMs, Report& report) {
    const std::string name = "8 same view from the window: Down, next photo decoded ahead, painted";
    const std::string bar = "≤ " + formatMs(kAheadBarMs);
    const QString source = folder + QStringLiteral("/view-ahead");
    bool written = QDir().mkpath(source);
    for (int i = 0; written && i < kAheadPictures; ++i) {
        written = writeJpeg(source + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                            PhotoPixels(6000, 4000, 21 + uint32_t(i)), 90);
    }
    if (!written) {
        report.add(
            {name, "not measured", "the pictures could not be written", "-", bar, Holds::No});
        return;
    }
    RealPlatform platform;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(source);
    Form1 window(platform, platform, platform);
    QDir::setCurrent(previous);
    window.show();
    // The start folder is read on the lists' workers first; nothing in it is previewed yet.
    runUntil([&window] { return window.settled(); });
    window.dirList_Change();
    auto* list = window.findChild<FileList*>(QStringLiteral("filList"));
    window.openLargeView();
    LargeView* view = window.largeViewWindow();
    if (list == nullptr || view == nullptr || !untilSettled(window)) {
        report.add({name, "not measured", "the window did not settle", "-", bar, Holds::No});
        return;
    }
    view->showNormal();
    view->resize(kView);
    PaintWatch watch(*view);
    std::vector<double> steps;
    const auto atRest = [&] {
        const bool settled = untilSettled(window);
        test::Seam::waitUntilIdle(window.previews());
        return settled && settle(*view) && untilSettled(window);
    };
    for (int round = 0; round < kAheadRounds; ++round) {
        list->setSelected(0, true);
        window.filList_Click();
        for (int line = 1; line < kAheadPictures; ++line) {
            if (!atRest() || view->deviceSize() != kView) break;
            const FileName next = list->path().joined(list->fileNameAt(line));
            const qint64 before = view->fittedPicture().cacheKey();
            watch.painted = false;
            watch.wanted = [&] {
                return view->file() == next && !view->fittedPicture().isNull() &&
                       view->fittedPicture().cacheKey() != before;
            };
            const Clock::time_point start = Clock::now();
            press(*view, Qt::Key_Down);
            if (!runUntil([&] { return watch.painted; })) break;
            steps.push_back(millisecondsSince(start));
        }
    }
    watch.wanted = nullptr;
    if (int(steps.size()) != kAheadRounds * (kAheadPictures - 1)) {
        report.add({name, "not measured",
                    view->deviceSize() != kView ? "the view is not 1920 x 1080"
                                                : "the walk did not finish",
                    "-", bar, Holds::No});
        return;
    }
    // Judged on the median, as the window's user-paced rows are; the slowest is told beside it.
    const double slowest = *std::max_element(steps.begin(), steps.end());
    const double middle = median(steps);
    report.add({name,
                formatMs(middle) + " (slowest " + formatMs(slowest) + " of " +
                    std::to_string(steps.size()) + ")",
                "fitted decode on the key " + formatMs(fitMs), formatFaster(fitMs / middle), bar,
                holdsIf(middle <= kAheadBarMs)});
}

void addPartRow(const QString& photo, Report& report) {
    const std::string name = "8 same picture, 1:1 part of 800 x 600";
    RealPictureDecoder decoder;
    // From (2600, 1700), 800 x 600 reaches to (3400, 2300), so its middle is (3000, 2000), the
    // centre of the photo. The size asked for equals the part's own, so nothing is scaled.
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
    // Each run overwrites got, so this looks at the last region decoded.
    if (got != part.size()) {
        report.add({name, "not measured", "the part was not decoded", "-", "-", Holds::No});
        return;
    }
    const double ratio = medianRatio(parts, fulls);
    report.add({name, formatMs(median(parts)), "libjpeg full decode " + formatMs(median(fulls)),
                formatTimes(ratio), "≤ 0.6 x", holdsIf(ratio <= kPartBar)});
}

void addMemoryRow(const QString& photo, const QString& warmUp, const QString& aheadFolder,
                  Report& report) {
    const std::string name = "8 same picture, view peak above idle: fitted, Z, " +
                             std::to_string(kPans) + " pans, " + std::to_string(kMemoryDowns) +
                             " Downs with " + std::to_string(ViewedPicture::kAheadPictures) +
                             " ahead";
    const std::optional<QString> output =
        runThisProgram({QString::fromLatin1(kArgument), photo, warmUp, aheadFolder});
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
                "≤ " + formatMb(kMemoryBarMb) + " (qimgv holds 390 MB)",
                holdsIf(aboveMb <= kMemoryBarMb)});
}

}  // namespace

bool isViewMemoryRun(int argc, char** argv) {
    return argc == 5 && std::strcmp(argv[1], kArgument) == 0;
}

int viewMemoryMain(int argc, char** argv) {
    QApplication app(argc, argv);
    setPictureAllocationLimit();
    const QString photo = QString::fromLocal8Bit(argv[2]);
    const QString warmUp = QString::fromLocal8Bit(argv[3]);
    const QString aheadFolder = QString::fromLocal8Bit(argv[4]);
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
    const bool partShown = !view.actualPart().isNull();
    // Back to fitted, then Downs through a folder with the files after each decoded ahead.
    press(view, Qt::Key_Z);
    settled = settle(view) && settled;
    RealPlatform identities;
    const auto aheadFile = [&](int i) {
        return nameOf(aheadFolder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    };
    for (int down = 0; down < kMemoryDowns; ++down) {
        view.showFile(aheadFile(down), identities.pictureIdentity(aheadFile(down)));
        std::vector<FileName> ahead;
        for (int i = down + 1; i <= down + ViewedPicture::kAheadPictures; ++i) {
            ahead.push_back(aheadFile(i));
        }
        view.decodeAhead(ahead);
        settled = settle(view) && settled;
        held = std::max(held, view.heldBytes());
    }
    const long peak = statusKb("VmHWM");
    if (!reset || !settled || !partShown || peak < 0) {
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
    const double fitMs = addFitRow(view, photo, report);
    addAheadRow(folder, fitMs, report);
    addPartRow(photo, report);
    addMemoryRow(photo, warmUp, folder + QStringLiteral("/view-ahead"), report);
}

}  // namespace zubrik::bench
