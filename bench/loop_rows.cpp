// The sorting loop: one transfer click against the preview it ends with.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/photo_pixels.h"
#include "bench/rows.h"
#include "bench/timing_platform.h"
#include "platform/real_platform.h"
#include "ui/main/form1.h"

namespace zubrik::bench {

namespace {

// For each case a folder of 1,000 pictures is made and the main window opened on it, over a
// platform wrapper that adds up the time its calls take. Each turn times a preview alone and then
// a transfer click, and the pairs give two rows per mode: the relative extra cost against its bar,
// and a split of the extra time. Copying is timed first and moving second, in the same window.
// Afterwards the files in the folders are counted, so that clicks which transferred nothing cannot
// pass as fast ones.
constexpr int kFiles = 1000;
// These clicks transfer files too, so they count in the expected totals: 3 + 80 = 83 files for the
// first case.
constexpr int kWarmUpClicks = 3;
// A fraction: 0.05 is the +5 % shown in the rows.
constexpr double kTransferBar = 0.05;

struct LoopCase {
    std::string name;  // the folder's pictures
    int width;
    int height;
    bool linked;  // every name a hard link to one file, so that large pictures take no room
    int clicks;   // timed, in each mode
};

// Per click: the times, and what of the added time the platform's calls took.
struct LoopTimes {
    // Index i means the same timed click in every vector here, which is what lets addModeRow and
    // addPartsRow pair a click with its preview.
    std::vector<double> clicks;
    std::vector<double> previews;
    std::array<std::vector<double>, TimingPlatform::kParts> addedParts;  // click's less preview's
    std::vector<double> addedRest;  // the window's own work: list items, selection, repaint
};

QString pictureName(int number) {
    return QStringLiteral("IMG_%1.jpg").arg(number, 4, 10, QLatin1Char('0'));
}

bool makeSourceFolder(const LoopCase& loop, const QString& picture, const QString& source) {
    // The master picture lies beside the source folder, not in it, so it is neither listed nor
    // counted there.
    if (!writeJpeg(picture, PhotoPixels(loop.width, loop.height, 41), 90)) return false;
    QFile file(picture);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Read once and written out for each name; with links the bytes are not needed and stay empty.
    const QByteArray bytes = loop.linked ? QByteArray() : file.readAll();
    if (!QDir().mkpath(source)) return false;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = source + QLatin1Char('/') + pictureName(i);
        if (loop.linked) {
            if (link(QFile::encodeName(picture).constData(), QFile::encodeName(name).constData()) !=
                0) {
                return false;
            }
            continue;
        }
        QFile copy(name);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size()) return false;
    }
    return true;
}

// The click handlers run synchronously; the events after them paint the next picture.
LoopTimes timeClicks(Form1& window, TimingPlatform& platform, int clicks) {
    LoopTimes times;
    for (int i = 0; i < kWarmUpClicks + clicks; ++i) {
        // Cleared before each of the two steps, so that spentMs covers that step alone.
        platform.resetSpent();
        const double preview = timeMs([&] {
            window.filList_Click();
            QApplication::processEvents();
        });
        const auto previewParts = platform.spentMs();
        platform.resetSpent();
        const double click = timeMs([&] {
            // Slot 0 is the one whose folder runLoop fills in.
            window.CopyCmd_Click(0);
            QApplication::processEvents();
        });
        const auto clickParts = platform.spentMs();
        // Skipped only after the click, so a warm-up turn does all the work of a timed one and
        // just leaves no figures.
        if (i < kWarmUpClicks) continue;
        times.previews.push_back(preview);
        times.clicks.push_back(click);
        // What remains once the platform's share is taken off. With a preview of 40 ms, a click of
        // 50 ms and parts that grew by 6 ms in all, the rest is 4 ms.
        double rest = click - preview;
        for (int part = 0; part < TimingPlatform::kParts; ++part) {
            const double added = clickParts[part] - previewParts[part];
            times.addedParts[part].push_back(added);
            rest -= added;
        }
        times.addedRest.push_back(rest);
    }
    return times;
}

qsizetype fileCount(const QString& folder) { return QDir(folder).entryList(QDir::Files).size(); }

void addModeRow(const std::string& name, const LoopTimes& times, bool arrived, Report& report) {
    // A click that failed could look fast, so its times are not shown at all.
    if (!arrived) {
        report.add({name, "not measured", "the files did not arrive", "-", "< +5 %", Holds::No});
        return;
    }
    // Each click against the preview timed right before it, so that the machine's slower
    // moments weigh on both alike.
    std::vector<double> added;
    for (size_t i = 0; i < times.clicks.size(); ++i) {
        // A click of 42 ms after a preview of 40 ms gives 0.05, which just misses the bar, as the
        // comparison is strict.
        added.push_back((times.clicks[i] - times.previews[i]) / times.previews[i]);
    }
    // The median of the ratios, not the ratio of the medians, so the percentage need not match the
    // two times printed beside it.
    const double addedMedian = median(added);
    report.add({name, "click " + formatMs(median(times.clicks)),
                "preview alone " + formatMs(median(times.previews)), formatPercent(addedMedian),
                "< +5 %", holdsIf(addedMedian < kTransferBar)});
}

// Where the added time goes, each part's median over the clicks.
void addPartsRow(const std::string& name, const LoopTimes& times, Report& report) {
    // Each part has its own median, so the parts need not add up to the total in the same row.
    const auto part = [&](TimingPlatform::Part which) {
        return formatMs(median(times.addedParts[which]));
    };
    std::vector<double> added;
    for (size_t i = 0; i < times.clicks.size(); ++i)
        added.push_back(times.clicks[i] - times.previews[i]);
    report.add({name, "added " + formatMs(median(added)),
                "transfer " + part(TimingPlatform::Transfer) + ", listing " +
                    part(TimingPlatform::Listing) + ", checks " + part(TimingPlatform::Checks) +
                    ", decode " + part(TimingPlatform::Picture) + ", window " +
                    formatMs(median(times.addedRest)),
                "-", "-", Holds::NoBar});
}

void runLoop(const LoopCase& loop, const QString& folder, Report& report) {
    std::fprintf(stderr, "bench: the transfer loop, %s\n", loop.name.c_str());
    const QString source = folder + QStringLiteral("/source");
    const QString copied = folder + QStringLiteral("/copied");
    const QString moved = folder + QStringLiteral("/moved");
    const std::string copyName = "4 copy click, " + loop.name;
    const std::string moveName = "4 move click, " + loop.name;
    // picture.jpg is written straight into the folder, so the folder has to exist first.
    if (!QDir().mkpath(folder) ||
        !makeSourceFolder(loop, folder + QStringLiteral("/picture.jpg"), source) ||
        !QDir().mkpath(copied) || !QDir().mkpath(moved)) {
        report.add(
            {copyName, "not measured", "the folders could not be made", "-", "-", Holds::No});
        return;
    }

    // The window opens at the current folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(source);
    // The order of these three matters: the window is destroyed first, then the wrapper it was
    // given, then the real platform underneath.
    RealPlatform real;
    TimingPlatform platform(real);
    Form1 window(platform);
    // Restored as soon as the window is built, so the rest of the program keeps its own current
    // folder.
    QDir::setCurrent(previous);
    window.show();
    QApplication::processEvents();

    // The slot's folder is set in the window's state as well as in its text field, here and again
    // for the move pass.
    window.state().slotHasFolder[0] = true;
    window.state().slotFolder[0] = copied;
    window.sendFname(0)->setText(copied);
    window.dirList_Change();
    QApplication::processEvents();
    // Without a picture on show there would be no preview to compare a click with.
    if (!window.state().picLoaded) {
        report.add(
            {copyName, "not measured", "the first picture was not shown", "-", "-", Holds::No});
        return;
    }

    const int clicks = kWarmUpClicks + loop.clicks;
    const LoopTimes copies = timeClicks(window, platform, loop.clicks);
    // Every click, warm-ups included, must have left a file, and the platform must have counted no
    // message.
    addModeRow(copyName, copies, fileCount(copied) == clicks && platform.messages() == 0, report);
    addPartsRow("4 copy click, its added time split", copies, report);

    auto* moveBox = window.findChild<QCheckBox*>(QStringLiteral("Check1"));
    if (moveBox == nullptr) {
        report.add({moveName, "not measured", "no Check1 box", "-", "< +5 %", Holds::No});
        return;
    }
    // From here the same CopyCmd_Click is timed as a move, into an empty folder of its own.
    moveBox->setChecked(true);
    window.state().slotFolder[0] = moved;
    window.sendFname(0)->setText(moved);
    QApplication::processEvents();
    const LoopTimes moves = timeClicks(window, platform, loop.clicks);
    // A move must also empty the source: 1,000 - 83 leaves 917 files in the first case, and 1,000
    // - 23 leaves 977 in the second. Copying took nothing away, so the count starts from the full
    // 1,000.
    addModeRow(moveName, moves,
               fileCount(moved) == clicks && fileCount(source) == kFiles - clicks &&
                   platform.messages() == 0,
               report);
    addPartsRow("4 move click, its added time split", moves, report);
}

}  // namespace

void addLoopRows(const QString& folder, Report& report) {
    const LoopCase cases[] = {
        {"1,000 JPEGs 1600 x 1200", 1600, 1200, false, 80},
        {"1,000 JPEGs 6000 x 4000 (hard links)", 6000, 4000, true, 20},
    };
    int number = 0;
    for (const LoopCase& loop : cases) {
        // Each case gets its own folder, loop-1 and loop-2, so the file counts of one do not mix
        // with the other's.
        runLoop(loop, folder + QStringLiteral("/loop-%1").arg(++number), report);
    }
}

}  // namespace zubrik::bench
