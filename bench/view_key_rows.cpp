// SPDX-License-Identifier: MIT
// The large view's keys at the speed of the eye: a held Down through a folder of 24 MP photos,
// Z to 1:1 on a 24 MP and a 200 MP photo, and Space on the 200 MP one.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/photo_pixels.h"
#include "bench/settle.h"
#include "bench/view_rows.h"
#include "platform/pictures/real_picture_decoder.h"
#include "previews/view_geometry.h"
#include "tests/support/real_platform.h"
#include "tests/support/seam.h"
#include "ui/controls/file_list.h"
#include "ui/large_view/large_view.h"
#include "ui/main/form1.h"

namespace zubrik::bench {

namespace {

constexpr QSize kView(1920, 1080);
constexpr int kHeldPictures = 40;
// X's key repeat as desktops set it: 30 a second after the first half second.
constexpr int kRepeatMs = 33;
constexpr double kHeldBar = 20;  // pictures a second
constexpr int kZRuns = 8;
constexpr double kZBarMs = 15;
constexpr int kBigZRuns = 5;
constexpr double kBigZBarMs = 60;
constexpr double kBigSpaceBarMs = 800;

void press(QWidget& view, int key, bool repeated = false) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeated);
    QApplication::sendEvent(&view, &down);
}

bool settle(const LargeView& view) {
    for (int turn = 0; turn < 100'000 && view.isDecoding(); ++turn) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();
    return !view.isDecoding();
}

// Calls `seen` at every paint of the view, before it is drawn.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget& view, std::function<void()> seen)
        : view_(view), seen_(std::move(seen)) {
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &view_ && event->type() == QEvent::Paint) seen_();
        return false;
    }

private:
    QWidget& view_;
    std::function<void()> seen_;
};

// Down held in the view opened from the window on a folder of 24 MP photos: the key repeats
// at 30 a second; counted are the files painted while they were the file selected.
void addHeldDownRow(const QString& folder, const QString& photo, Report& report) {
    const std::string name = "8 large view from the window: Down held (30 a second), 24 MP";
    const std::string bar = "≥ 20 a second, each the file selected";
    const QString source = folder + QStringLiteral("/view-held");
    if (!makeFolderOfLinks(photo, source, kHeldPictures)) {
        report.add({name, "not measured", "the folder could not be made", "-", bar, Holds::No});
        return;
    }
    std::vector<double> quarters;
    quarters.reserve(5);
    for (int run = 0; run < 5; ++run)
        quarters.push_back(timeMs([&] { decodeJpegScaled(photo, 4); }));
    const double quarterMs = median(quarters);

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
    if (list == nullptr || !untilSettled(window)) {
        report.add({name, "not measured", "the window did not settle", "-", bar, Holds::No});
        return;
    }
    list->setSelected(0, true);
    window.filList_Click();
    window.openLargeView();
    LargeView* view = window.largeViewWindow();
    if (view == nullptr) {
        report.add({name, "not measured", "no view", "-", bar, Holds::No});
        return;
    }
    view->showNormal();
    view->resize(kView);
    untilSettled(window);
    test::Seam::waitUntilIdle(window.previews());
    settle(*view);
    untilSettled(window);
    settle(*view);

    std::set<QString> painted;
    int sharp = 0;
    int stale = 0;
    const auto selected = [&] { return list->path().joined(list->fileName()); };
    PaintWatch watch(*view, [&] {
        // The file the picture painted is of, against the file selected as it is painted.
        const FileName shown = view->pictureFile();
        if (shown.isEmpty()) return;
        if (!(shown == selected())) {
            ++stale;
            return;
        }
        if (painted.insert(shown.shown()).second && view->isSharp()) ++sharp;
    });
    painted.insert(selected().shown());  // on screen before the key went down
    int presses = 0;
    QTimer repeat;
    repeat.setTimerType(Qt::PreciseTimer);
    repeat.setInterval(kRepeatMs);
    QEventLoop held;
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        if (list->listIndex() >= list->listCount() - 1) {
            repeat.stop();
            held.quit();
            return;
        }
        press(*view, Qt::Key_Down, presses > 0);
        ++presses;
    });
    QElapsedTimer clock;
    clock.start();
    repeat.start();
    held.exec();
    const double heldMs = double(clock.nsecsElapsed()) / 1e6;
    const int during = int(painted.size()) - 1;
    // The key up: the last file's sharp picture comes.
    settle(*view);
    untilSettled(window);
    const bool lastSharp = view->isSharp() && view->file() == selected();
    const double perSecond = during * 1000.0 / heldMs;
    const unsigned cores = std::thread::hardware_concurrency();
    const int used = std::min<int>(int(cores), ViewedPicture::kAheadWorkers + 1);
    char figure[200];
    std::snprintf(figure, sizeof figure,
                  "%.1f a second (%d of %d files, %d sharp at once, %d stale frames)", perSecond,
                  during, presses, sharp, stale);
    char limit[160];
    std::snprintf(limit, sizeof limit, "1/4 decode %.0f ms: %.1f/s on one core, %.1f/s on %d",
                  quarterMs, 1000 / quarterMs, used * 1000 / quarterMs, used);
    report.add({name, figure, limit, "qimgv 0.3/s, geeqie 0.6/s", bar,
                holdsIf(perSecond >= kHeldBar && stale == 0 && lastSharp)});
}

// Z from the fitted picture of each of `photos` until the 1:1 part is painted; the first Z
// since the view opened is told apart, as nothing is decoded ahead for it.
struct ZTimes {
    double firstMs = 0;
    std::vector<double> times;
    int blurred = 0;  // paints at 1:1 before the part came
    bool done = false;
};

ZTimes timeZ(LargeView& view, const std::vector<QString>& photos, int runs) {
    ZTimes result;
    bool waitingSharp = false;
    bool sharpPainted = false;
    PaintWatch watch(view, [&] {
        if (!waitingSharp || !view.isActualSize()) return;
        const QRect visible = visiblePart(view.centre(), view.naturalSize(), view.deviceSize());
        if (!view.actualPart().isNull() && view.actualPartRect().contains(visible)) {
            sharpPainted = true;
        } else {
            ++result.blurred;
        }
    });
    RealPlatform identities;
    for (int run = -1; run < runs; ++run) {
        const FileName file = FileName::fromText(photos[size_t(std::max(run, 0)) % photos.size()]);
        view.showFile(file, identities.pictureIdentity(file));
        if (!settle(view) || view.fittedPicture().isNull()) return result;
        waitingSharp = true;
        sharpPainted = false;
        const int blurredBefore = result.blurred;
        const double ms = timeMs([&] {
            press(view, Qt::Key_Z);
            runUntil([&] { return sharpPainted; });
        });
        waitingSharp = false;
        if (run < 0) {
            result.firstMs = ms;
            result.blurred = blurredBefore;  // the first Z is measured apart
        } else {
            result.times.push_back(ms);
        }
        press(view, Qt::Key_Z);
        settle(view);
        // Another file between runs of the one photo, so that each Z is of a file just shown.
        if (photos.size() == 1) {
            view.showFile({});
            settle(view);
        }
    }
    result.done = true;
    return result;
}

double cropMs(const QString& photo, QSize natural) {
    RealPictureDecoder decoder;
    const QPointF middle(natural.width() / 2.0, natural.height() / 2.0);
    const QRect part = partToDecode(clampedCentre(middle, natural, kView), natural, kView);
    std::vector<double> times;
    times.reserve(3);
    for (int run = 0; run < 3; ++run) {
        times.push_back(
            timeMs([&] { decoder.loadRegion(FileName::fromText(photo), part, part.size()); }));
    }
    return median(times);
}

void addZRow(const std::string& name, const ZTimes& z, double crop, const std::string& peer,
             double barMs, Report& report) {
    const std::string bar = "≤ " + formatMs(barMs) + ", sharp at once";
    if (!z.done || z.times.empty()) {
        report.add({name, "not measured", "the view did not settle", "-", bar, Holds::No});
        return;
    }
    const double middle = median(z.times);
    const std::string figure = formatMs(middle) + " median of " + std::to_string(z.times.size()) +
                               ", " + std::to_string(z.blurred) + " blurred frames (first Z " +
                               formatMs(z.firstMs) + ")";
    report.add({name, figure, "crop decode " + formatMs(crop), peer, bar,
                holdsIf(middle <= barMs && z.blurred == 0)});
}

}  // namespace

void addViewKeyRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: the large view's keys\n");
    const QString photo = folder + QStringLiteral("/view-6000x4000.jpg");
    if (!QFile::exists(photo) && !writeJpeg(photo, PhotoPixels(6000, 4000, 11), 90)) {
        report.add({"8 large view's keys", "not measured", "the picture could not be written", "-",
                    "-", Holds::No});
        return;
    }
    addHeldDownRow(folder, photo, report);

    RealPictureDecoder decoder;
    LargeView view(decoder);
    view.resize(kView);
    view.show();
    std::vector<QString> photos;
    for (int i = 0; i < kZRuns; ++i) {
        const QString path = folder + QStringLiteral("/view-z-%1.jpg").arg(i);
        if (!writeJpeg(path, PhotoPixels(6000, 4000, 41 + uint32_t(i)), 90)) break;
        photos.push_back(path);
    }
    if (int(photos.size()) == kZRuns) {
        const ZTimes z = timeZ(view, photos, kZRuns);
        addZRow("8 same view, Z to 1:1 at the middle, 24 MP, until sharp", z,
                cropMs(photos[0], QSize(6000, 4000)), "qimgv 5 ms, geeqie 20 ms", kZBarMs, report);
    } else {
        report.add(
            {"8 same view, Z to 1:1, 24 MP", "not measured", "no pictures", "-", "-", Holds::No});
    }

    const QString big = folder + QStringLiteral("/view-16000x12500.jpg");
    std::fprintf(stderr, "bench: writing a 200 MP photo\n");
    if (!writeJpeg(big, PhotoPixels(16000, 12500, 7), 90)) {
        report.add({"8 same view, 200 MP", "not measured", "the picture could not be written", "-",
                    "-", Holds::No});
        return;
    }
    // Space on the 200 MP photo: the view already open, until its fitted picture is painted.
    std::vector<double> spaces;
    bool fittedPainted = false;
    {
        PaintWatch watch(view, [&] {
            if (view.file() == FileName::fromText(big) && view.isSharp() &&
                !view.fittedPicture().isNull()) {
                fittedPainted = true;
            }
        });
        RealPlatform identities;
        for (int run = 0; run < 3; ++run) {
            view.showFile({});
            settle(view);
            fittedPainted = false;
            spaces.push_back(timeMs([&] {
                view.showFile(FileName::fromText(big),
                              identities.pictureIdentity(FileName::fromText(big)));
                runUntil([&] { return fittedPainted; });
            }));
            settle(view);
        }
    }
    report.add({"8 same view, a 200 MP photo (16000 x 12500) shown fitted",
                formatMs(median(spaces)), "qimgv 0.95 s", "-", "≤ " + formatMs(kBigSpaceBarMs),
                holdsIf(median(spaces) <= kBigSpaceBarMs)});
    const ZTimes bigZ = timeZ(view, {big}, kBigZRuns);
    addZRow("8 same view, Z to 1:1 at the middle, 200 MP, until sharp", bigZ,
            cropMs(big, QSize(16000, 12500)), "qimgv 5.7 ms, geeqie 18 ms", kBigZBarMs, report);
    QFile::remove(big);
}

}  // namespace zubrik::bench
