// SPDX-License-Identifier: MIT
// The large view's compare against the view alone, on 24 MP photos and a 1920 x 1080 view:
// Down stepping the right half and Z to 1:1 in both halves; and focus peaking's overlay of the
// fitted picture and of a 1:1 part, per picture.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/photo_pixels.h"
#include "bench/rows.h"
#include "bench/settle.h"
#include "platform/pictures/real_picture_decoder.h"
#include "previews/focus_peaking.h"
#include "previews/view_geometry.h"
#include "ui/large_view/large_view.h"

namespace zubrik::bench {

namespace {

constexpr QSize kView(1920, 1080);
constexpr int kPhotos = 8;
constexpr double kDownBarMs = 15;
constexpr double kZBarMs = 15;
constexpr double kPeakingBarMs = 16;  // a frame: the overlay follows its picture at once
constexpr int kPeakingRuns = 9;

void press(QWidget& view, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&view, &down);
}

bool settle(const LargeView& view) {
    for (int turn = 0; turn < 100'000 && view.isDecoding(); ++turn) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();
    return !view.isDecoding();
}

// Notes a paint of the view that shows what `wanted` waits for.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget& view) : view_(view) { view.installEventFilter(this); }
    std::function<bool()> wanted;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &view_ && event->type() == QEvent::Paint && wanted && wanted()) {
            painted = true;
        }
        return false;
    }

private:
    QWidget& view_;
};

// The view with what the window does for it: a line of `files` selected and shown, the next
// one decoded ahead.
class Walk {
public:
    Walk(LargeView& view, std::vector<FileName> files) : view_(view), files_(std::move(files)) {
        QObject::connect(&view, &LargeView::stepAsked, &view,
                         [this](int delta) { select(line_ + delta); });
        QObject::connect(&view, &LargeView::lineAsked, &view,
                         [this](const FileName& file, int delta) {
                             const auto at = std::find(files_.begin(), files_.end(), file);
                             if (at != files_.end()) select(int(at - files_.begin()) + delta);
                         });
    }
    void select(int wanted) {
        line_ = std::clamp(wanted, 0, int(files_.size()) - 1);
        view_.showFile(files_[size_t(line_)], decoder_.pictureIdentity(files_[size_t(line_)]));
        if (line_ + 1 < int(files_.size())) view_.decodeAhead(files_[size_t(line_) + 1]);
    }
    const FileName& file(int line) const { return files_[size_t(line)]; }
    int count() const { return int(files_.size()); }

private:
    LargeView& view_;
    std::vector<FileName> files_;
    RealPictureDecoder decoder_;
    int line_ = 0;
};

bool sharpOf(const ViewedPicture& picture, const FileName& file) {
    return picture.pictureFile() == file && picture.isSharp() && !picture.fittedPicture().isNull();
}

bool sharpAt1To1(const ViewedPicture& picture, QSize box) {
    if (!picture.isActualSize() || picture.actualPart().isNull()) return false;
    return picture.actualPartRect().contains(
        visiblePart(picture.centre(), picture.naturalSize(), box));
}

// Down at a user's pace, from a key to the paint of the next photo sharp: in the view alone,
// or in compare's right half.
std::vector<double> timeDowns(LargeView& view, Walk& walk, bool comparing) {
    std::vector<double> times;
    walk.select(0);
    if (!settle(view)) return times;
    if (comparing) {
        press(view, Qt::Key_C);
        if (!settle(view) || !view.isComparing()) return times;
    }
    PaintWatch watch(view);
    for (int line = comparing ? 2 : 1; line < walk.count(); ++line) {
        const FileName& next = walk.file(line);
        watch.painted = false;
        const qint64 before = view.fittedPicture().cacheKey();
        watch.wanted = [&] {
            if (comparing) return sharpOf(view.comparedPicture(Comparison::Right), next);
            return view.file() == next && view.isSharp() && !view.fittedPicture().isNull() &&
                   view.fittedPicture().cacheKey() != before;
        };
        const double ms = timeMs([&] {
            press(view, Qt::Key_Down);
            runUntil([&] { return watch.painted; });
        });
        if (!watch.painted) return {};
        times.push_back(ms);
        settle(view);
    }
    if (comparing) press(view, Qt::Key_Escape);
    settle(view);
    return times;
}

// Z from fitted to 1:1 at the middle until all on screen is sharp, after a Down to a photo
// just shown; the first Z since the view opened is left out, nothing being decoded ahead for it.
std::vector<double> timeZs(LargeView& view, Walk& walk, bool comparing) {
    std::vector<double> times;
    walk.select(0);
    if (!settle(view)) return times;
    if (comparing) {
        press(view, Qt::Key_C);
        if (!settle(view) || !view.isComparing()) return times;
    }
    QSize half = kView;
    half.setWidth(kView.width() / 2);
    PaintWatch watch(view);
    watch.wanted = [&] {
        if (!comparing)
            return view.isActualSize() && !view.actualPart().isNull() &&
                   view.actualPartRect().contains(
                       visiblePart(view.centre(), view.naturalSize(), view.deviceSize()));
        return sharpAt1To1(view.comparedPicture(Comparison::Left), half) &&
               sharpAt1To1(view.comparedPicture(Comparison::Right), half);
    };
    for (int run = 0; run < walk.count() - 2; ++run) {
        watch.painted = false;
        const double ms = timeMs([&] {
            press(view, Qt::Key_Z);
            runUntil([&] { return watch.painted; });
        });
        if (!watch.painted) return {};
        if (run > 0) times.push_back(ms);
        press(view, Qt::Key_Z);
        settle(view);
        press(view, Qt::Key_Down);
        settle(view);
    }
    if (comparing) press(view, Qt::Key_Escape);
    settle(view);
    return times;
}

void addSideBySideRow(const std::string& name, const std::vector<double>& compare,
                      const std::vector<double>& alone, double barMs, Report& report) {
    const std::string bar = "≤ " + formatMs(barMs);
    if (compare.empty() || alone.empty()) {
        report.add({name, "not measured", "the walk did not finish", "-", bar, Holds::No});
        return;
    }
    const double slowest = *std::max_element(compare.begin(), compare.end());
    report.add({name,
                formatMs(median(compare)) + " (slowest " + formatMs(slowest) + " of " +
                    std::to_string(compare.size()) + ")",
                "the view alone " + formatMs(median(alone)),
                formatTimes(median(compare) / median(alone)), bar,
                holdsIf(median(compare) <= barMs)});
}

// The overlay's own time on a worker, for a picture of the size given.
void addPeakingRow(const std::string& name, const QImage& picture, const std::string& versus,
                   Report& report) {
    std::vector<double> times;
    times.reserve(kPeakingRuns);
    int marked = 0;
    for (int run = 0; run < kPeakingRuns; ++run) {
        times.push_back(timeMs([&] { marked = focusPeaking(picture).isNull() ? 0 : 1; }));
    }
    const std::string bar = "≤ " + formatMs(kPeakingBarMs);
    if (marked == 0) {
        report.add({name, "not measured", "no picture", "-", bar, Holds::No});
        return;
    }
    report.add(
        {name, formatMs(median(times)), versus, "-", bar, holdsIf(median(times) <= kPeakingBarMs)});
}

}  // namespace

void addCompareRows(const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: compare and focus peaking\n");
    // The same photos as the view's walk from the window, where that has written them.
    const QString source = folder + QStringLiteral("/view-ahead");
    std::vector<FileName> files;
    bool written = QDir().mkpath(source);
    for (int i = 0; written && i < kPhotos; ++i) {
        const QString path = source + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        written =
            QFile::exists(path) || writeJpeg(path, PhotoPixels(6000, 4000, 21 + uint32_t(i)), 90);
        files.push_back(FileName::fromText(path));
    }
    if (!written) {
        report.add({"8 compare", "not measured", "the pictures could not be written", "-", "-",
                    Holds::No});
        return;
    }
    RealPictureDecoder decoder;
    LargeView view(decoder);
    view.resize(kView);
    view.show();
    Walk walk(view, files);
    const std::vector<double> downsAlone = timeDowns(view, walk, false);
    const std::vector<double> downs = timeDowns(view, walk, true);
    addSideBySideRow("8 compare, Down steps the right half (24 MP, next decoded ahead), painted",
                     downs, downsAlone, kDownBarMs, report);
    const std::vector<double> zsAlone = timeZs(view, walk, false);
    const std::vector<double> zs = timeZs(view, walk, true);
    addSideBySideRow("8 compare, Z to 1:1 in both halves at the middle, 24 MP, until sharp", zs,
                     zsAlone, kZBarMs, report);

    // The overlay of what the view paints: the fitted photo, and a 1:1 part of the view's size.
    walk.select(0);
    settle(view);
    const QImage fitted = view.fittedPicture();
    std::vector<double> fits;
    fits.reserve(3);
    for (int run = 0; run < 3; ++run) {
        fits.push_back(timeMs([&] {
            decoder.loadPicture(files[0], [](QSize natural) {
                return decodeSizeForFit(natural, fitInside(natural, kView));
            });
        }));
    }
    addPeakingRow("8 peaking overlay of the fitted 24 MP photo (1620 x 1080), on a worker", fitted,
                  "fitted decode " + formatMs(median(fits)), report);
    const QRect part = partToDecode(QPointF(3000, 2000), QSize(6000, 4000), kView);
    const QImage actual = decoder.loadRegion(files[0], part, part.size()).image;
    addPeakingRow("8 same, of a 1:1 part (" + std::to_string(part.width()) + " x " +
                      std::to_string(part.height()) + ")",
                  actual, "-", report);
}

}  // namespace zubrik::bench
