// SPDX-License-Identifier: MIT
// The window that never waits: a transfer click in a very large folder, Down with every
// slot's names to look through, a slow volume, a very large picture and keys pressed back to
// back. Beside each time, the longest the window's event loop was held: a timer that ticks
// every millisecond, and the longest gap between its ticks.
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/jpeg_files.h"
#include "bench/measure.h"
#include "bench/photo_pixels.h"
#include "bench/rows.h"
#include "bench/settle.h"
#include "bench/timing_platform.h"
#include "platform/pictures/real_picture_decoder.h"
#include "previews/preview_cache.h"
#include "sorting/clash_forecast.h"
#include "sorting/destinations.h"
#include "tests/support/failing_volume.h"
#include "tests/support/real_platform.h"
#include "tests/support/seam.h"
#include "tests/support/thumbnail_bytes.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"
#include "ui/main/form1.h"

namespace zubrik::bench {

namespace {

constexpr int kLargeFolderFiles = 100000;
constexpr int kLargeFolderClicks = 8;
constexpr int kNumberedPictures = 10;
constexpr int kNumberedPerPicture = 900;  // ten pictures: 9,000 names in each slot
constexpr int kSlowWalk = 10;
constexpr int kSlowFolderFiles = 1000;
// A held key: a desktop's repeat (about 33 a second), three rounds from the top of a folder.
constexpr int kHeldDownFiles = 24;
constexpr int kHeldDownRepeats = 20;
constexpr int kHeldDownRounds = 3;
constexpr double kRepeatMs = 30;
constexpr double kHeldDownBarPerSecond = 20;
// Down on a card: ten steps, each with a glance at the picture before the next.
constexpr int kCardWalk = 10;
constexpr double kCardGlanceMs = 250;
constexpr double kCardPictureBarMs = 50;
constexpr int kCardQuality = 97;
constexpr double kClickBarMs = 15;
constexpr double kStallBarMs = 16;
constexpr double kDownBarMs = 5;

// The longest gap between the ticks of a 1 ms timer while it runs. A handler that holds the
// event loop shows as a gap of its length.
class StallProbe {
public:
    // The ticks come through the event loop of the thread that makes the probe, so make it on the
    // GUI thread.
    StallProbe() {
        // A coarser timer may tick late by itself, and that lateness would read as a stall.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
    }

    // last_ is set before the timer starts, so the first gap is counted from here. longest_ is not
    // cleared: take a new probe for each measurement.
    void start() {
        last_ = Clock::now();
        timer_.start();
    }
    // The gap still open counts too.
    void stop() {
        tick();
        timer_.stop();
    }
    double longestMs() const { return longest_; }

private:
    void tick() {
        const Clock::time_point now = Clock::now();
        // The normal distance between two ticks is part of the figure: ticks at 0, 1, 2 and 30 ms
        // give 28.
        longest_ =
            std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }

    QTimer timer_;
    Clock::time_point last_;
    double longest_ = 0;
};

// Encoded in memory once, so that the callers can write the same bytes under as many names as they
// need. An encode that fails leaves the array empty.
QByteArray smallJpeg() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

// Replaces a file of that name. Empty bytes make an empty file and count as success, because
// fwrite() then returns 0 and the size is 0 too; rows that need just names depend on that.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) return false;
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
    // fclose() stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may reach the disk, and fail, only there.
    return std::fclose(file) == 0 && written;
}

// Gives one picture many names without writing its bytes each time; a copy is made where a link
// cannot be. Both refuse a name that is already there, so the folder must not hold these names
// yet. Stops at the first failure and leaves what was made.
bool linkNamed(const QString& picture, const QString& folder, const QStringList& names) {
    if (!QDir().mkpath(folder)) return false;
    for (const QString& name : names) {
        if (!QFile::link(picture, folder + QLatin1Char('/') + name) &&
            !QFile::copy(picture, folder + QLatin1Char('/') + name)) {
            return false;
        }
    }
    return true;
}

// The count starts at first: "IMG_%1.jpg" with 10 and 1 gives IMG_0001.jpg to IMG_0010.jpg. The
// padding makes the order by name the order by number, which rows rely on when they compare a line
// with a step.
QStringList numberedNames(const QString& pattern, int count, int first = 0) {
    QStringList names;
    for (int i = first; i < first + count; ++i)
        names.append(pattern.arg(i, 4, 10, QLatin1Char('0')));
    return names;
}

// Folders are left out. Rows compare this with the number of clicks as proof that the transfers
// really took place.
int filesIn(const QString& folder) {
    return int(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size());
}

// The main window on the real platform behind a stopwatch, opened at source with the slots
// at the given folders, shown and settled.
class Window {
public:
    Window(const QString& source, const QStringList& slotFolders, bool move) : platform_(real_) {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(source);
        form_ = std::make_unique<Form1>(platform_, platform_, platform_);
        QDir::setCurrent(previous);
        form_->show();
        for (int i = 0; i < slotFolders.size() && i < kSlotCount; ++i) {
            form_->session().destinations().setFolder(i, FileName::fromText(slotFolders[i]));
        }
        if (move) form_->findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
        // Once read on the lists' workers, the folder opened again shows its first picture, as
        // after a folder change.
        settle();
        form_->dirList_Change();
        form_->activateWindow();
        // The keys are the window's shortcuts: they need it active.
        if (!settle()) {
            why_ = "the window did not settle";
        } else if (!QTest::qWaitForWindowActive(form_.get())) {
            why_ = "the window did not become active";
        }
        list()->setFocus();
        test::Seam::waitUntilIdle(form_->previews());
        if (why_.empty() && !settle()) why_ = "the window did not settle";
        if (why_.empty() && list()->listCount() > 0 && !form_->state().picLoaded) {
            why_ = "the first picture was not shown";
        }
    }

    bool ready() const { return why_.empty(); }
    // Why the window is not ready.
    const std::string& why() const { return why_; }
    Form1& form() { return *form_; }
    TimingPlatform& platform() { return platform_; }
    // Found by object name, as are the button and the picture box below. A control renamed in the
    // form still compiles here and is then missing at run time.
    FileList* list() const { return form_->findChild<FileList*>(QStringLiteral("filList")); }
    QPushButton* copyButton() const {
        return form_->findChild<QPushButton*>(QStringLiteral("CopyCmd(0)"));
    }
    // Take it before a step and hand it to pictureShownSince() afterwards. The key belongs to the
    // image data and not to the file, so it tells a new picture from the old one still on screen.
    qint64 pictureKey() const {
        return form_->findChild<PictureBox*>(QStringLiteral("Picture1"))->picture().cacheKey();
    }
    bool pictureShownSince(qint64 before) const {
        const QImage& shown = form_->findChild<PictureBox*>(QStringLiteral("Picture1"))->picture();
        return !shown.isNull() && shown.cacheKey() != before;
    }
    // Handles events while it waits, so work queued by a click or a key goes on in here. False
    // means the wait ended without the form being settled.
    bool settle() {
        return runUntil([this] { return form_->settled(); });
    }

private:
    // The order of these members matters: platform_ refers to real_, and the form works on
    // platform_. They are destroyed in reverse, so the form goes first, while both platforms are
    // still there.
    RealPlatform real_;
    TimingPlatform platform_;
    std::unique_ptr<Form1> form_;
    std::string why_;
};

// Holds::No makes a row that failed to run count against its bar, unlike the skipped row in
// slowVolume(), which has Holds::NoBar.
void notMeasured(Report& report, const std::string& name, const std::string& why,
                 const std::string& bar) {
    report.add({name, "not measured", why, "-", bar, Holds::No});
}

// What of the platform held the window longest, for the reader of a stall.
std::string onGuiThread(const TimingPlatform::HeldBy& call) {
    // Indexed by TimingPlatform::Part, so the words must keep the order of that enum: Checks is 3
    // and gives "checks". A new part needs its word here.
    static const char* const parts[] = {"transfer", "listing", "picture", "checks"};
    // 0 is what resetSpent() leaves behind, so no call was booked on this thread since then.
    if (call.ms <= 0) return "no platform call on the GUI thread";
    return "longest platform call on the GUI thread " + formatMs(call.ms) + " (" +
           parts[call.part] + ")";
}

// Carries the longest call over the steps of a walk, since each step resets the platform's own
// record. On a tie the earlier one stays.
TimingPlatform::HeldBy longer(TimingPlatform::HeldBy a, TimingPlatform::HeldBy b) {
    return b.ms > a.ms ? b : a;
}

std::string stallBar() { return "≤ " + formatMs(kStallBarMs); }

// A walk's two rows: each step to the next picture within the click bar, and the longest
// stall of the whole walk, both beside what the walk is compared with.
void addWalkRows(Report& report, const std::string& stepRow, const std::string& stallRow,
                 const std::vector<double>& steps, const std::string& against, double longestStall,
                 const TimingPlatform::HeldBy& heldBy) {
    // steps must not be empty, or there is no slowest element to read. The slowest step decides:
    // 10, 11 and 20 ms have a median of 11 and still miss a bar of 15.
    const double slowest = *std::max_element(steps.begin(), steps.end());
    report.add({stepRow, formatMs(median(steps)) + " (slowest " + formatMs(slowest) + ")", against,
                "-", "≤ " + formatMs(kClickBarMs) + " each", holdsIf(slowest <= kClickBarMs)});
    report.add({stallRow, formatMs(longestStall), against + "; " + onGuiThread(heldBy), "-",
                stallBar(), holdsIf(longestStall <= kStallBarMs)});
}

// The tests' FUSE file system, every operation 5 ms late and 20 MB/s; none, with the row
// reported as skipped or not measured, where it cannot be mounted here.
std::unique_ptr<test::FailingVolume> slowVolume(Report& report, const std::string& name,
                                                const std::string& bar) {
    // Two cases are kept apart. A machine that cannot run the file system at all gets a skipped
    // row without a bar; one that should mount it and fails gets a row that does not hold.
    const QString skip = test::FailingVolume::skipReason();
    if (!skip.isEmpty()) {
        report.add(
            {name, "not measured", "skipped: " + skip.toStdString(), "-", "-", Holds::NoBar});
        return nullptr;
    }
    auto volume = std::make_unique<test::FailingVolume>(
        QStringList{QStringLiteral("--latency-ms=5"), QStringLiteral("--throughput=20")});
    if (!volume->isMounted()) {
        notMeasured(report, name, "no mount: " + volume->error().toStdString(), bar);
        return nullptr;
    }
    // The caller owns the mount and must keep it longer than any window opened on it. The rows do
    // so by declaring it first, as locals are destroyed in reverse order.
    return volume;
}

// Both events go straight to the list, so they need no focus, and their handlers have run when
// this returns. What the handlers queue is still to come and needs the event loop.
void pressDown(FileList& list) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&list, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&list, &release);
}

// Down through ten photos with five slots of 9,000 names each: every cue numbers its target
// against about 900 names taken.
void addNumberedSlotsRow(const QString& base, const QString& photo, Report& report) {
    const std::string name = "9 Down key, 5 slots of 9,000 numbered names, 24 MP";
    const QString source = base + QStringLiteral("/numbered-source");
    QStringList slotFolders;
    bool made =
        linkNamed(photo, source, numberedNames(QStringLiteral("IMG_%1.jpg"), kNumberedPictures, 1));
    const QByteArray nothing;
    for (int slot = 0; made && slot < kSlotCount; ++slot) {
        const QString folder = base + QStringLiteral("/numbered-slot-%1").arg(slot);
        made = QDir().mkpath(folder);
        for (int picture = 1; made && picture <= kNumberedPictures; ++picture) {
            const QString stem = QStringLiteral("IMG_%1").arg(picture, 4, 10, QLatin1Char('0'));
            made = writeBytes(folder + QLatin1Char('/') + stem + QStringLiteral(".jpg"), nothing);
            for (int number = 0; made && number < kNumberedPerPicture - 1; ++number) {
                made = writeBytes(folder + QLatin1Char('/') + stem +
                                      QStringLiteral("%1.jpg").arg(number, 4, 10, QLatin1Char('0')),
                                  nothing);
            }
        }
        slotFolders.append(folder);
    }
    if (!made) {
        notMeasured(report, name, "the folders could not be made", "≤ " + formatMs(kDownBarMs));
        return;
    }
    Window window(source, slotFolders, false);
    if (!window.ready()) {
        notMeasured(report, name, window.why(), "≤ " + formatMs(kDownBarMs));
        return;
    }
    std::vector<double> downs;
    double longestStall = 0;
    bool shown = true;
    for (int step = 1; step < kNumberedPictures && shown; ++step) {
        const qint64 before = window.pictureKey();
        StallProbe probe;
        probe.start();
        const Clock::time_point start = Clock::now();
        pressDown(*window.list());
        shown =
            runUntil([&] { return window.form().settled() && window.pictureShownSince(before); });
        downs.push_back(millisecondsSince(start));
        probe.stop();
        longestStall = std::max(longestStall, probe.longestMs());
        shown = shown && window.list()->listIndex() == step;
        // A user looks at the picture: the next is decoded ahead meanwhile.
        test::Seam::waitUntilIdle(window.form().previews());
    }
    if (!shown) {
        notMeasured(report, name, "a picture was not shown", "≤ " + formatMs(kDownBarMs));
        return;
    }
    const double downMs = median(downs);
    report.add({name, formatMs(downMs),
                "slowest " + formatMs(*std::max_element(downs.begin(), downs.end())) +
                    ", longest stall " + formatMs(longestStall),
                "-", "≤ " + formatMs(kDownBarMs), holdsIf(downMs <= kDownBarMs)});
}

// Source and slot on a volume that answers each operation 5 ms late and moves 20 MB/s.
void addSlowVolumeRows(const QString& photo, Report& report) {
    const std::string name = "9 copy walk of 10, slow volume (5 ms, 20 MB/s), 24 MP";
    const std::unique_ptr<test::FailingVolume> mounted = slowVolume(report, name, "-");
    if (!mounted) return;
    test::FailingVolume& volume = *mounted;
    // Made behind the mount's back: the slowness is for the walk.
    const QString sourceBehind = volume.backingPath() + QStringLiteral("/source");
    if (!linkNamed(photo, sourceBehind,
                   numberedNames(QStringLiteral("DSC_%1.jpg"), kSlowWalk + 1, 1)) ||
        !QDir().mkpath(volume.backingPath() + QStringLiteral("/slot"))) {
        notMeasured(report, name, "the folders could not be made", "-");
        return;
    }
    const QString target = volume.path() + QStringLiteral("/slot");
    Window window(volume.path() + QStringLiteral("/source"), {target}, false);
    if (!window.ready()) {
        notMeasured(report, name, window.why(), "-");
        return;
    }
    std::vector<double> shows;
    std::vector<double> copies;
    double longestStall = 0;
    TimingPlatform::HeldBy heldBy;
    bool shown = true;
    for (int step = 1; step <= kSlowWalk && shown; ++step) {
        const qint64 before = window.pictureKey();
        window.platform().resetSpent();
        StallProbe probe;
        probe.start();
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(window.copyButton(), Qt::LeftButton);
        shown = runUntil([&] { return window.pictureShownSince(before); });
        shows.push_back(millisecondsSince(start));
        shown = shown && window.settle();
        probe.stop();
        longestStall = std::max(longestStall, probe.longestMs());
        copies.push_back(window.platform().spentMs()[TimingPlatform::Transfer]);
        heldBy = longer(heldBy, window.platform().longestOnGuiThread());
        shown = shown && window.list()->listIndex() == step;
        test::Seam::waitUntilIdle(window.form().previews());
    }
    const int done = filesIn(volume.backingPath() + QStringLiteral("/slot"));
    if (!shown || done != kSlowWalk || window.platform().messages() != 0) {
        notMeasured(report, name,
                    "copied " + std::to_string(done) + " of " + std::to_string(kSlowWalk), "-");
        return;
    }
    addWalkRows(report, name + ": click to next picture", name + ": longest stall", shows,
                "the copy itself " + formatMs(median(copies)), longestStall, heldBy);
}

// Down through ten photos on the slow volume with overwrite on and each name taken in all five
// slots: every cue asks whether the file there is the picture itself and whether the trash can
// keep it. Against those checks made on the GUI thread, as the cue made them before.
void addSlowOverwriteRow(const QString& photo, Report& report) {
    const std::string name = "9 Down, overwrite, name taken in 5 slots, slow volume, 24 MP";
    const std::unique_ptr<test::FailingVolume> mounted = slowVolume(report, name, stallBar());
    if (!mounted) return;
    test::FailingVolume& volume = *mounted;
    const QStringList names = numberedNames(QStringLiteral("DSC_%1.jpg"), kSlowWalk + 1, 1);
    bool made = linkNamed(photo, volume.backingPath() + QStringLiteral("/source"), names);
    QStringList slotFolders;
    for (int slot = 0; made && slot < kSlotCount; ++slot) {
        const QString behind = volume.backingPath() + QStringLiteral("/slot-%1").arg(slot);
        made = QDir().mkpath(behind);
        for (const QString& taken : names) {
            made = made && writeBytes(behind + QLatin1Char('/') + taken, QByteArray("old"));
        }
        slotFolders.append(volume.path() + QStringLiteral("/slot-%1").arg(slot));
    }
    if (!made) {
        notMeasured(report, name, "the folders could not be made", stallBar());
        return;
    }
    const QString source = volume.path() + QStringLiteral("/source");
    // What the five cues' checks cost on the GUI thread, for the first picture.
    std::vector<double> onGui;
    {
        RealPlatform real;
        Destinations destinations;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            destinations.setFolder(slot, FileName::fromText(slotFolders[slot]));
        }
        for (int run = 0; run < 3; ++run) {
            onGui.push_back(timeMs([&] {
                for (int slot = 0; slot < kSlotCount; ++slot) {
                    forecastSlot(real, destinations, slot, FileName::fromText(source),
                                 FileName::fromText(names.first()), true, NumberingLimits{});
                }
            }));
        }
    }
    Window window(source, slotFolders, false);
    if (!window.ready()) {
        notMeasured(report, name, window.why(), stallBar());
        return;
    }
    window.form().findChild<QCheckBox*>(QStringLiteral("Check2"))->setChecked(true);
    if (!window.settle()) {
        notMeasured(report, name, "the window did not settle", stallBar());
        return;
    }
    std::vector<double> shows;
    double longestStall = 0;
    TimingPlatform::HeldBy heldBy;
    bool shown = true;
    bool told = true;
    for (int step = 1; step <= kSlowWalk && shown; ++step) {
        const qint64 before = window.pictureKey();
        window.platform().resetSpent();
        StallProbe probe;
        probe.start();
        const Clock::time_point start = Clock::now();
        pressDown(*window.list());
        shown = runUntil([&] { return window.pictureShownSince(before); });
        shows.push_back(millisecondsSince(start));
        shown = shown && window.settle();
        probe.stop();
        longestStall = std::max(longestStall, probe.longestMs());
        heldBy = longer(heldBy, window.platform().longestOnGuiThread());
        shown = shown && window.list()->listIndex() == step;
        // Once settled every cue tells the replace as looked at.
        const SlotForecasts forecasts =
            window.form().session().forecast(FileName::fromText(source), window.list()->fileName());
        for (const SlotForecast& forecast : forecasts) {
            told = told &&
                   (forecast.clash == Clash::Replaced || forecast.clash == Clash::ReplacedNotKept);
        }
        test::Seam::waitUntilIdle(window.form().previews());
    }
    if (!shown || !told) {
        notMeasured(report, name,
                    shown ? "a cue did not tell the replace" : "a picture was not shown",
                    stallBar());
        return;
    }
    addWalkRows(report, name + ": to next picture", name + ": longest stall", shows,
                "the five cues' checks on the GUI thread " + formatMs(median(onGui)), longestStall,
                heldBy);
}

// A folder of 1,000 pictures on the slow volume opened from the folder list, as a double-click
// does: the longest the event loop is held until the folder is shown with its first picture,
// against the time its two readings (subfolders, then pictures) take by themselves.
void addSlowFolderOpenRow(const QString& base, Report& report) {
    const std::string name = "9 opening a 1,000-file folder, slow volume (5 ms, 20 MB/s)";
    const std::unique_ptr<test::FailingVolume> mounted = slowVolume(report, name, stallBar());
    if (!mounted) return;
    test::FailingVolume& volume = *mounted;
    // The window starts in an empty folder outside the slow volume, so nothing of the folder to be
    // opened has been read when the clock starts.
    const QString start = base + QStringLiteral("/open-from");
    const QString small = base + QStringLiteral("/small.jpg");
    if (!writeBytes(small, smallJpeg()) ||
        !linkNamed(small, volume.backingPath() + QStringLiteral("/many"),
                   numberedNames(QStringLiteral("DSC_%1.jpg"), kSlowFolderFiles)) ||
        !QDir().mkpath(start)) {
        notMeasured(report, name, "the folders could not be made", stallBar());
        return;
    }
    const FileName many = FileName::fromText(volume.path() + QStringLiteral("/many"));
    Window window(start, {}, false);
    if (!window.ready()) {
        notMeasured(report, name, window.why(), stallBar());
        return;
    }
    auto* folders = window.form().findChild<DirectoryList*>(QStringLiteral("dirList"));
    window.platform().resetSpent();
    StallProbe probe;
    probe.start();
    const Clock::time_point opened = Clock::now();
    folders->open(many);
    const bool shown = runUntil([&] {
        // The path may change before the lines are there, and the lines may come before the
        // picture. The folder counts as shown when it has all 1,000 lines, no work is left and a
        // picture is loaded.
        return folders->path() == many && window.list()->listCount() == kSlowFolderFiles &&
               window.form().settled() && window.form().state().picLoaded;
    });
    const double shownMs = millisecondsSince(opened);
    probe.stop();
    const TimingPlatform::HeldBy heldBy = window.platform().longestOnGuiThread();
    if (!shown) {
        notMeasured(report, name, "the folder was not shown", stallBar());
        return;
    }
    // Read again on this thread after the probe has stopped, through a platform that is not timed,
    // so these readings enter neither the stall nor the longest call.
    RealPlatform real;
    const Clock::time_point listing = Clock::now();
    // The filter accepts each name, so the count must be 1,000. If the subfolder reading fails,
    // the second one is not made, and the row says "failed" there while its stall is still judged.
    const bool listed = real.listFolder(many).error == ErrorNumber::Success &&
                        real.listFiles(many, [](const FileName&) { return true; }).files.size() ==
                            std::size_t(kSlowFolderFiles);
    const double listingMs = millisecondsSince(listing);
    // The bar is on the stall alone. The time to shown is told for comparison, as the slow volume
    // sets most of its length.
    report.add({name + ": longest stall to shown", formatMs(probe.longestMs()),
                "shown after " + formatMs(shownMs) + "; the two readings by themselves " +
                    (listed ? formatMs(listingMs) : std::string("failed")) + "; " +
                    onGuiThread(heldBy),
                "-", stallBar(), holdsIf(probe.longestMs() <= kStallBarMs)});
}

// A slot folder of 1,000 files on the slow volume chosen, as the folder dialog's OK does: the
// window goes on until the slot's cue knows the folder's names.
void addSlowSlotChoiceRow(const QString& base, Report& report) {
    const std::string name = "9 choosing a 1,000-file slot folder, slow volume (5 ms, 20 MB/s)";
    const std::unique_ptr<test::FailingVolume> mounted = slowVolume(report, name, stallBar());
    if (!mounted) return;
    test::FailingVolume& volume = *mounted;
    const QString source = base + QStringLiteral("/choose-from");
    const QString small = base + QStringLiteral("/small.jpg");
    // The source holds a single picture outside the slow volume, so the slot folder is what brings
    // the delay in.
    if (!writeBytes(small, smallJpeg()) || !linkNamed(small, source, {QStringLiteral("a.jpg")}) ||
        !linkNamed(small, volume.backingPath() + QStringLiteral("/slot-many"),
                   numberedNames(QStringLiteral("DSC_%1.jpg"), kSlowFolderFiles))) {
        notMeasured(report, name, "the folders could not be made", stallBar());
        return;
    }
    Window window(source, {}, false);
    if (!window.ready()) {
        notMeasured(report, name, window.why(), stallBar());
        return;
    }
    window.platform().resetSpent();
    StallProbe probe;
    probe.start();
    const Clock::time_point chosen = Clock::now();
    window.form().session().destinations().setFolder(
        0, FileName::fromText(volume.path() + QStringLiteral("/slot-many")));
    // No new picture marks the end here, so the settled form is the sign that the names have been
    // read.
    const bool known = window.settle();
    const double knownMs = millisecondsSince(chosen);
    probe.stop();
    if (!known) {
        notMeasured(report, name, "the window did not settle", stallBar());
        return;
    }
    report.add({name + ": longest stall to its names read", formatMs(probe.longestMs()),
                "read after " + formatMs(knownMs) + "; " +
                    onGuiThread(window.platform().longestOnGuiThread()),
                "-", stallBar(), holdsIf(probe.longestMs() <= kStallBarMs)});
}

// A 200 MP photo at the end of a folder of small pictures, clicked in the file list.
void addHugePictureRow(const QString& base, Report& report) {
    const std::string name = "9 click on a 12000 x 16700 JPEG (200 MP)";
    const QString source = base + QStringLiteral("/huge");
    const QString huge = source + QStringLiteral("/zz_huge.jpg");
    bool made = QDir().mkpath(source) && writeJpeg(huge, PhotoPixels(12000, 16700, 7), 85);
    const QByteArray small = smallJpeg();
    for (int i = 0; made && i < 10; ++i) {
        made = writeBytes(source + QStringLiteral("/small_%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                          small);
    }
    if (!made) {
        notMeasured(report, name, "the folder could not be made", stallBar());
        return;
    }
    Window window(source, {}, false);
    const int last = window.list() ? window.list()->listCount() - 1 : -1;
    if (!window.ready() || last != 10) {
        notMeasured(report, name,
                    window.ready() ? "listed " + std::to_string(last + 1) : window.why(),
                    stallBar());
        return;
    }
    FileList& list = *window.list();
    list.scrollTo(list.lines().index(last));
    QApplication::processEvents();
    const QPoint centre = list.lineRect(last).center();
    const qint64 before = window.pictureKey();
    StallProbe probe;
    probe.start();
    const Clock::time_point start = Clock::now();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    const bool shown =
        runUntil([&] { return window.form().settled() && window.pictureShownSince(before); });
    const double shownMs = millisecondsSince(start);
    probe.stop();
    if (!shown || list.listIndex() != last || !window.form().state().picLoaded) {
        notMeasured(report, name, "the picture was not shown", stallBar());
        return;
    }
    report.add({name + ": longest stall", formatMs(probe.longestMs()),
                "click to the picture shown " + formatMs(shownMs), "-", stallBar(),
                holdsIf(probe.longestMs() <= kStallBarMs)});
}

// Paints of the preview box counted as they happen: each a picture new to the box, and whether
// it is the picture of the line selected at that moment, told by its file's size (the line's
// file has as many bytes added after its end as its line's number).
class PaintCounter : public QObject {
public:
    PaintCounter(Window& window, qint64 firstSize) : window_(window), firstSize_(firstSize) {
        box_ = window.form().findChild<PictureBox*>(QStringLiteral("Picture1"));
        box_->installEventFilter(this);
    }
    ~PaintCounter() override { box_->removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    void start() {
        painted_ = 0;
        others_ = 0;
        last_ = box_->picture().cacheKey();
        counting_ = true;
    }
    void stop() { counting_ = false; }
    int painted() const { return painted_; }
    int ofAnotherLine() const { return others_; }
    qint64 mostKeptBytes() const { return mostKept_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (counting_ && watched == box_ && event->type() == QEvent::Paint && box_->isVisible() &&
            !box_->picture().isNull() && box_->picture().cacheKey() != last_) {
            last_ = box_->picture().cacheKey();
            ++painted_;
            const qint64 line = window_.form().state().previewedFile.size - firstSize_;
            if (!window_.form().state().picLoaded || line != window_.list()->listIndex()) {
                ++others_;
            }
            mostKept_ = std::max(mostKept_, test::Seam::byteCount(window_.form().previews()));
        }
        return false;
    }

private:
    Window& window_;
    PictureBox* box_ = nullptr;
    qint64 firstSize_ = 0;
    qint64 last_ = 0;
    bool counting_ = false;
    int painted_ = 0;
    int others_ = 0;
    qint64 mostKept_ = 0;
};

// "31.5 a second"
std::string formatRate(double perSecond) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f a second", perSecond);
    return text;
}

// Runs the window's events for the time given, as between two repeats of a held key.
void runFor(double ms) {
    const Clock::time_point until = Clock::now() + std::chrono::microseconds(long(ms * 1000));
    while (Clock::now() < until) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void sendDown(FileList& list, QEvent::Type type, bool repeated) {
    QKeyEvent key(type, Qt::Key_Down, Qt::NoModifier, QString(), repeated);
    QApplication::sendEvent(&list, &key);
}

// The preview decode of the photo on one core, at the size the window shows it.
double previewDecodeMs(const QString& photo, const PreviewScale& scale) {
    constexpr int kRuns = 5;
    RealPictureDecoder decoder;
    std::vector<double> times;
    times.reserve(kRuns);
    for (int i = 0; i < kRuns; ++i) {
        times.push_back(timeMs([&] {
            decoder.loadPicture(FileName::fromText(photo),
                                [&](QSize natural) { return decodeSizeFor(scale, natural); });
        }));
    }
    return median(times);
}

// Down held in the main window as a desktop repeats it, 24 MP photos decoded ahead on the
// preview's workers: the pictures painted a second, each checked to be the one selected when
// it was painted, against what the key repeat and the decodes on the cores used allow.
void addHeldDownRows(const QString& base, const QString& photo, Report& report) {
    const std::string name = "9 held Down in the main window, 24 MP";
    const std::string bar = "≥ " + std::to_string(int(kHeldDownBarPerSecond)) + " a second";
    const QString folder = base + QStringLiteral("/held-down");
    QFile original(photo);
    bool made = QDir().mkpath(folder) && original.open(QIODevice::ReadOnly);
    const QByteArray bytes = made ? original.readAll() : QByteArray();
    // Files of their own, told apart by their size: a picture painted is known by its file.
    for (int i = 0; made && i < kHeldDownFiles; ++i) {
        made = writeBytes(folder + QStringLiteral("/HD_%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                          bytes + QByteArray(i, '\0'));
    }
    if (!made || bytes.isEmpty()) {
        notMeasured(report, name, "the folder could not be made", bar);
        return;
    }
    Window window(folder, {}, false);
    if (!window.ready()) {
        notMeasured(report, name, window.why(), bar);
        return;
    }
    const Form1& form = window.form();
    const PreviewScale scale{static_cast<double>(form.state().maxWidth),
                             static_cast<double>(form.state().maxHeight), form.devicePixelRatioF()};
    const double decodeMs = previewDecodeMs(photo, scale);
    const int cores =
        std::min<int>(PreviewCache::kWorkers, std::max(1u, std::thread::hardware_concurrency()));
    const double decodeLimit = cores * 1000.0 / decodeMs;
    const double repeatLimit = 1000.0 / kRepeatMs;
    const double limit = std::min(decodeLimit, repeatLimit);

    PaintCounter counter(window, bytes.size());
    FileList& list = *window.list();
    int painted = 0;
    int others = 0;
    double heldMs = 0;
    qint64 mostKept = 0;
    StallProbe probe;
    for (int round = 0; round < kHeldDownRounds; ++round) {
        // Each round from the top, its pictures no longer kept.
        list.setSelected(0, true);
        if (!window.settle()) {
            notMeasured(report, name, "the window did not settle", bar);
            return;
        }
        test::Seam::waitUntilIdle(window.form().previews());
        list.setFocus();
        counter.start();
        probe.start();
        const Clock::time_point start = Clock::now();
        for (int press = 0; press < kHeldDownRepeats; ++press) {
            sendDown(list, QEvent::KeyPress, press > 0);
            runFor(kRepeatMs);
        }
        sendDown(list, QEvent::KeyRelease, false);
        heldMs += millisecondsSince(start);
        probe.stop();
        counter.stop();
        painted += counter.painted();
        others += counter.ofAnotherLine();
        mostKept = std::max(mostKept, counter.mostKeptBytes());
        if (list.listIndex() != kHeldDownRepeats) {
            notMeasured(report, name, "the key moved to line " + std::to_string(list.listIndex()),
                        bar);
            return;
        }
    }
    const double perSecond = painted * 1000.0 / heldMs;
    report.add({name + ": pictures painted a second", formatRate(perSecond),
                "limit " + formatRate(limit) + " (key repeat " + formatRate(repeatLimit) +
                    "; preview decode " + formatMs(decodeMs) + " on " + std::to_string(cores) +
                    " workers: " + formatRate(decodeLimit) + "); " + std::to_string(others) +
                    " of " + std::to_string(painted) +
                    " painted not the line selected; peers 0.3 (measured from outside)",
                formatTimes(perSecond / limit), bar,
                holdsIf(perSecond >= kHeldDownBarPerSecond && others == 0)});
    report.add({name + ": longest stall", formatMs(probe.longestMs()),
                std::to_string(kHeldDownRounds) + " rounds of " + std::to_string(kHeldDownRepeats) +
                    " repeats",
                "-", stallBar(), holdsIf(probe.longestMs() <= kStallBarMs)});
    report.add({name + ": pictures kept while held", formatMb(double(mostKept) / 1e6),
                "the decodes ahead's bound", "-",
                "≤ " + formatMb(double(PreviewCache::kMostBytes) / 1e6),
                holdsIf(mostKept <= PreviewCache::kMostBytes)});
}

// Names in the folder for the one picture, each a hard link (or a copy) and never a symbolic
// link: a link would lead the reads off the volume the folder is on.
bool hardLinked(const QString& picture, const QString& folder, const QStringList& names) {
    if (!QDir().mkpath(folder)) return false;
    for (const QString& name : names) {
        const QString at = folder + QLatin1Char('/') + name;
        if (::link(QFile::encodeName(picture).constData(), QFile::encodeName(at).constData()) !=
                0 &&
            !QFile::copy(picture, at)) {
            return false;
        }
    }
    return true;
}

// The photo with a camera's thumbnail in its EXIF: 160 x 120, the picture letterboxed into it.
QByteArray withCameraThumbnail(const QByteArray& photo) {
    QByteArray copy = photo;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setScaledSize(QSize(160, 107));
    const QImage small = reader.read();
    QImage thumbnail(160, 120, QImage::Format_RGB32);
    thumbnail.fill(Qt::black);
    QPainter painter(&thumbnail);
    painter.drawImage(0, 6, small);
    painter.end();
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    thumbnail.save(&out, "JPEG", 85);
    test::ThumbnailExif exif;
    exif.thumbnail = jpeg;
    return test::withThumbnail(photo, exif);
}

// Down at a skimming user's pace on a card: files of the size a 24 MP camera writes, with and
// without the camera's thumbnail, on the tests' FUSE file system at 15 MB/s and 1 ms an
// operation. From the key until a picture is on screen, and until the picture itself is.
void addCardThumbnailRows(const QString& base, Report& report) {
    const std::string name = "9 Down on a card (1 ms, 15 MB/s), 24 MP";
    const std::string bar = "≤ " + formatMs(kCardPictureBarMs);
    const QString skip = test::FailingVolume::skipReason();
    if (!skip.isEmpty()) {
        report.add(
            {name, "not measured", "skipped: " + skip.toStdString(), "-", bar, Holds::NoBar});
        return;
    }
    test::FailingVolume volume(
        QStringList{QStringLiteral("--latency-ms=1"), QStringLiteral("--throughput=15")});
    if (!volume.isMounted()) {
        notMeasured(report, name, "no mount: " + volume.error().toStdString(), bar);
        return;
    }
    // Of the size a 24 MP camera writes at its finest: the bench's photo at quality 97.
    const QString cameraPhoto = base + QStringLiteral("/card-photo.jpg");
    QFile original(cameraPhoto);
    const QByteArray plain = writeJpeg(cameraPhoto, PhotoPixels(6000, 4000, 43), kCardQuality) &&
                                     original.open(QIODevice::ReadOnly)
                                 ? original.readAll()
                                 : QByteArray();
    const QByteArray thumbnailed = plain.isEmpty() ? QByteArray() : withCameraThumbnail(plain);
    const QString withFile = base + QStringLiteral("/card-with.jpg");
    const QString withoutFile = base + QStringLiteral("/card-without.jpg");
    const QStringList names = numberedNames(QStringLiteral("DSC_%1.jpg"), kCardWalk + 1, 1);
    const bool made =
        !thumbnailed.isEmpty() && writeBytes(withFile, thumbnailed) &&
        writeBytes(withoutFile, plain) &&
        hardLinked(withFile, volume.backingPath() + QStringLiteral("/with"), names) &&
        hardLinked(withoutFile, volume.backingPath() + QStringLiteral("/without"), names);
    if (!made) {
        notMeasured(report, name, "the folders could not be made", bar);
        return;
    }
    struct Walk {
        std::vector<double> toPicture;  // a picture on screen, the thumbnail or the picture
        std::vector<double> toWhole;    // the picture itself
        int thumbnails = 0;
        double longestStall = 0;
        bool done = true;
    };
    const auto walk = [&](const QString& folder) {
        Walk result;
        Window window(volume.path() + folder, {}, false);
        if (!window.ready()) {
            result.done = false;
            return result;
        }
        const auto* mark = window.form().findChild<QLabel*>(QStringLiteral("thumbnailMark"));
        for (int step = 1; step <= kCardWalk && result.done; ++step) {
            const qint64 before = window.pictureKey();
            StallProbe probe;
            probe.start();
            const Clock::time_point start = Clock::now();
            pressDown(*window.list());
            result.done = runUntil([&] { return window.pictureShownSince(before); });
            result.toPicture.push_back(millisecondsSince(start));
            if (mark != nullptr && mark->isVisible()) ++result.thumbnails;
            result.done = result.done && runUntil([&] {
                              return window.form().state().picLoaded &&
                                     (mark == nullptr || !mark->isVisible());
                          });
            result.toWhole.push_back(millisecondsSince(start));
            probe.stop();
            result.longestStall = std::max(result.longestStall, probe.longestMs());
            result.done = result.done && window.list()->listIndex() == step;
            // A glance at the picture, and on: the card is still reading ahead meanwhile.
            runFor(kCardGlanceMs);
        }
        return result;
    };
    const Walk with = walk(QStringLiteral("/with"));
    const Walk without = walk(QStringLiteral("/without"));
    if (!with.done || !without.done) {
        notMeasured(report, name, "a picture was not shown", bar);
        return;
    }
    const double slowest = *std::max_element(with.toPicture.begin(), with.toPicture.end());
    const std::string files = formatMb(double(thumbnailed.size()) / 1e6) + " files";
    report.add(
        {name + ", " + files + ": to a picture on screen",
         formatMs(median(with.toPicture)) + " (slowest " + formatMs(slowest) + ")",
         std::to_string(with.thumbnails) + " of " + std::to_string(kCardWalk) +
             " thumbnails first; without thumbnails " + formatMs(median(without.toPicture)) +
             " (slowest " +
             formatMs(*std::max_element(without.toPicture.begin(), without.toPicture.end())) + ")" +
             "; qimgv 74-84 ms frozen per Right on a slower volume (measured from outside)",
         formatFaster(median(without.toPicture) / median(with.toPicture)), bar + " each",
         holdsIf(slowest <= kCardPictureBarMs)});
    report.add({name + ", " + files + ": to the picture itself",
                formatMs(median(with.toWhole)) + " (slowest " +
                    formatMs(*std::max_element(with.toWhole.begin(), with.toWhole.end())) + ")",
                "without thumbnails " + formatMs(median(without.toWhole)) + "; a file alone " +
                    formatMs(double(thumbnailed.size()) / 15e3) + " at 15 MB/s",
                "-", "-", Holds::NoBar});
    report.add({name + ": longest stall", formatMs(with.longestStall),
                "without thumbnails " + formatMs(without.longestStall), "-", stallBar(),
                holdsIf(with.longestStall <= kStallBarMs)});
}

}  // namespace

// A list of 10^5 lines following its folder: ten files made there from outside, then those
// ten taken away again, each time until the lines are in step. The reading is the worker's;
// the stall is what bringing the lines in step costs the window.
void addFollowRows(const QString& folder, Report& report) {
    // Takes the outer folder and adds "/window" itself, unlike the rows above that are handed the
    // base folder.
    const QString base = folder + QStringLiteral("/window");
    const std::string name = "9 file list of 10^5 lines, 10 files from outside";
    const QString followed = base + QStringLiteral("/followed");
    bool made = QDir().mkpath(followed);
    for (int i = 0; made && i < kLargeFolderFiles; ++i) {
        // Empty files are enough, as the list shows names and no picture is opened here.
        made = writeBytes(followed + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')),
                          QByteArray());
    }
    if (!made) {
        notMeasured(report, name, "the folder could not be made", stallBar());
        return;
    }
    RealPlatform real;
    FileList list(real);
    list.resize(273, 400);
    list.show();
    list.setPath(FileName::fromText(followed));
    // A line in the middle is selected so that lines come and go above it. The check after the
    // runs wants the same file still selected.
    list.setSelected(kLargeFolderFiles / 2, true);
    QApplication::processEvents();
    int changes = 0;
    QObject::connect(&list, &FileList::changedOutside, &list, [&changes] { ++changes; });
    constexpr int kRuns = 5;
    constexpr int kFromOutside = 10;
    std::vector<double> added;  // each run's longest stall
    std::vector<double> removed;
    bool inStep = list.listCount() == kLargeFolderFiles;
    for (int run = 0; run < kRuns && inStep; ++run) {
        // Spread over the list, between the lines there.
        QStringList names;
        for (int i = 0; i < kFromOutside; ++i) {
            // For i = 3 in run 2 the number is 3 x 10,000 + 2 x 7, giving IMG_030014_2.jpg, among
            // the lines near 30,014. The shift by 7 and the run at the end give each run other
            // names and places.
            names.append(followed + QStringLiteral("/IMG_%1_%2.jpg")
                                        .arg(i * (kLargeFolderFiles / kFromOutside) + run * 7, 6,
                                             10, QLatin1Char('0'))
                                        .arg(run));
        }
        // Adding comes first and removing second, so each run starts and ends with 100,000 lines.
        for (const bool adding : {true, false}) {
            for (const QString& path : names) {
                inStep = inStep && (adding ? writeBytes(path, QByteArray()) : QFile::remove(path));
            }
            const int expected = kLargeFolderFiles + (adding ? kFromOutside : 0);
            // Read after the files were changed but before events are handled again, so the signal
            // that tells of them is still to come and raises the count past this value.
            const int changesBefore = changes;
            // Made after the ten files were written or removed, so that this work of the benchmark
            // itself is not taken for a stall.
            StallProbe probe;
            probe.start();
            inStep = inStep && runUntil([&] {
                         // A signal may come when just some of the ten files have been noticed, so
                         // the number of lines must fit as well.
                         return changes > changesBefore && list.listCount() == expected;
                     });
            probe.stop();
            (adding ? added : removed).push_back(probe.longestMs());
        }
    }
    // Lines that came and went above the selection must not move it to another file: it has to be
    // on IMG_050000.jpg still.
    if (!inStep ||
        list.fileNameAt(list.listIndex()) !=
            FileName::fromText(
                QStringLiteral("IMG_%1.jpg").arg(kLargeFolderFiles / 2, 6, 10, QLatin1Char('0')))) {
        notMeasured(report, name, "the lines did not come in step", stallBar());
        return;
    }
    // Reached only when all five runs were in step, so both lists hold five values.
    const double longestAdded = *std::max_element(added.begin(), added.end());
    const double longestRemoved = *std::max_element(removed.begin(), removed.end());
    // The worse of the two directions decides, though each is told separately.
    report.add({name + ": longest stall", formatMs(longestAdded),
                "median of the runs " + formatMs(median(added)) + "; the ten taken away again " +
                    formatMs(longestRemoved) + " (median " + formatMs(median(removed)) + "); " +
                    std::to_string(kRuns) + " runs",
                "-", stallBar(), holdsIf(std::max(longestAdded, longestRemoved) <= kStallBarMs)});
}

// The folder of 10^5 small pictures opened from the folder list, as a double-click does: the
// longest the event loop is held until its lines are shown and its first picture with them,
// beside the time that takes and the folder's reading by itself. The peer's figure is the
// one measured from outside under X: geeqie shows no window for 4.3 s on such a folder.
void addLargeFolderOpenRow(const QString& base, const QString& source, Report& report) {
    const std::string name = "9 opening a 10^5-file folder";
    const QString start = base + QStringLiteral("/open-large-from");
    if (!QDir().mkpath(start)) {
        notMeasured(report, name, "the folders could not be made", stallBar());
        return;
    }
    const FileName large = FileName::fromText(source);
    std::vector<double> stalls;
    std::vector<double> shownAfter;
    TimingPlatform::HeldBy heldBy;
    constexpr int kRuns = 3;
    for (int run = 0; run < kRuns; ++run) {
        Window window(start, {}, false);
        if (!window.ready()) {
            notMeasured(report, name, window.why(), stallBar());
            return;
        }
        auto* folders = window.form().findChild<DirectoryList*>(QStringLiteral("dirList"));
        window.platform().resetSpent();
        StallProbe probe;
        probe.start();
        const Clock::time_point opened = Clock::now();
        folders->open(large);
        const bool shown = runUntil([&] {
            return folders->path() == large && window.list()->listCount() == kLargeFolderFiles &&
                   window.form().settled() && window.form().state().picLoaded;
        });
        shownAfter.push_back(millisecondsSince(opened));
        probe.stop();
        if (!shown) {
            notMeasured(report, name, "the folder was not shown", stallBar());
            return;
        }
        stalls.push_back(probe.longestMs());
        heldBy = longer(heldBy, window.platform().longestOnGuiThread());
    }
    RealPlatform real;
    const Clock::time_point listing = Clock::now();
    const bool listed = real.listFiles(large, [](const FileName&) { return true; }).files.size() ==
                        std::size_t(kLargeFolderFiles);
    const double listingMs = millisecondsSince(listing);
    const double longest = *std::max_element(stalls.begin(), stalls.end());
    report.add({name + ": longest stall to shown", formatMs(longest),
                "median of " + std::to_string(kRuns) + " runs " + formatMs(median(stalls)) +
                    "; shown after " + formatMs(median(shownAfter)) + " (geeqie: 4.3 s before " +
                    "its window); the reading by itself " +
                    (listed ? formatMs(listingMs) : std::string("failed")) + "; " +
                    onGuiThread(heldBy),
                "-", stallBar(), holdsIf(longest <= kStallBarMs)});
}

// A copy or a move click in a folder of 10^5 small pictures, against the folder listed and
// sorted once on the GUI thread, as a re-read there would cost.
void addLargeFolderRows(const QString& base, Report& report) {
    const QString source = base + QStringLiteral("/large");
    const std::string what = "10^5-file folder";
    const QByteArray picture = smallJpeg();
    bool made = QDir().mkpath(source) && !picture.isEmpty();
    for (int i = 0; made && i < kLargeFolderFiles; ++i) {
        made = writeBytes(source + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')),
                          picture);
    }
    if (!made) {
        notMeasured(report, what, "the folder could not be made", "-");
        return;
    }
    std::vector<double> rereads;
    {
        RealPlatform real;
        FileList list(real);
        list.resize(273, 400);
        list.show();
        list.setPath(FileName::fromText(source));
        QApplication::processEvents();
        for (int run = 0; run < 3; ++run) {
            rereads.push_back(timeMs([&] {
                list.refresh();
                QApplication::processEvents();
            }));
        }
        if (list.listCount() != kLargeFolderFiles) {
            notMeasured(report, what, "listed " + std::to_string(list.listCount()), "-");
            return;
        }
    }
    const double rereadMs = median(rereads);
    addLargeFolderOpenRow(base, source, report);
    for (const bool move : {false, true}) {
        const std::string name = "9 " + std::string(move ? "move" : "copy") + " click, " + what;
        const QString target =
            base + (move ? QStringLiteral("/large-moved") : QStringLiteral("/large-copied"));
        if (!QDir().mkpath(target)) {
            notMeasured(report, name, "no target folder", "-");
            continue;
        }
        Window window(source, {target}, move);
        if (!window.ready() || window.list()->listCount() < kLargeFolderClicks) {
            notMeasured(report, name, window.ready() ? "fewer lines than clicks" : window.why(),
                        "-");
            continue;
        }
        std::vector<double> clicks;
        double longestStall = 0;
        TimingPlatform::HeldBy heldBy;
        bool settled = true;
        for (int i = 0; i < kLargeFolderClicks && settled; ++i) {
            window.platform().resetSpent();
            StallProbe probe;
            probe.start();
            clicks.push_back(
                timeMs([&] { QTest::mouseClick(window.copyButton(), Qt::LeftButton); }));
            settled = window.settle();
            probe.stop();
            longestStall = std::max(longestStall, probe.longestMs());
            heldBy = longer(heldBy, window.platform().longestOnGuiThread());
            test::Seam::waitUntilIdle(window.form().previews());
        }
        const int done = filesIn(target);
        if (!settled || done != kLargeFolderClicks || window.platform().messages() != 0) {
            notMeasured(
                report, name,
                "transferred " + std::to_string(done) + " of " + std::to_string(kLargeFolderClicks),
                "-");
            continue;
        }
        const double clickMs = median(clicks);
        report.add({name + ": the click", formatMs(clickMs),
                    "re-read on the GUI thread " + formatMs(rereadMs),
                    formatFaster(rereadMs / clickMs), "≤ " + formatMs(kClickBarMs),
                    holdsIf(clickMs <= kClickBarMs)});
        report.add({name + ": longest stall to settled", formatMs(longestStall),
                    "slowest click " + formatMs(*std::max_element(clicks.begin(), clicks.end())) +
                        "; " + onGuiThread(heldBy),
                    "-", stallBar(), holdsIf(longestStall <= kStallBarMs)});
    }
}

void addWindowRows(const QString& folder, Report& report) {
    const QString base = folder + QStringLiteral("/window");
    const QString photo = base + QStringLiteral("/photo.jpg");
    std::fprintf(stderr, "bench: the window that never waits\n");
    if (!QDir().mkpath(base) || !writeJpeg(photo, PhotoPixels(6000, 4000, 43), 90)) {
        notMeasured(report, "9 window rows", "no photo", "-");
        return;
    }
    std::fprintf(stderr, "bench:   a folder of 10^5 files\n");
    addLargeFolderRows(base, report);
    std::fprintf(stderr, "bench:   a list of 10^5 lines following its folder\n");
    addFollowRows(folder, report);
    std::fprintf(stderr, "bench:   five slots of numbered names\n");
    addNumberedSlotsRow(base, photo, report);
    std::fprintf(stderr, "bench:   a slow volume\n");
    addSlowVolumeRows(photo, report);
    std::fprintf(stderr, "bench:   overwrite on the slow volume\n");
    addSlowOverwriteRow(photo, report);
    std::fprintf(stderr, "bench:   a folder opened on the slow volume\n");
    addSlowFolderOpenRow(base, report);
    std::fprintf(stderr, "bench:   a slot folder chosen on the slow volume\n");
    addSlowSlotChoiceRow(base, report);
    std::fprintf(stderr, "bench:   a 200 MP picture\n");
    addHugePictureRow(base, report);
    addKeyRows(folder, report);
}

void addKeyRows(const QString& folder, Report& report) {
    const QString base = folder + QStringLiteral("/keys");
    const QString photo = base + QStringLiteral("/photo.jpg");
    if (!QDir().mkpath(base) || !writeJpeg(photo, PhotoPixels(6000, 4000, 43), 90)) {
        notMeasured(report, "9 key rows", "no photo", "-");
        return;
    }
    std::fprintf(stderr, "bench:   Down held\n");
    addHeldDownRows(base, photo, report);
    std::fprintf(stderr, "bench:   Down on a card, with thumbnails\n");
    addCardThumbnailRows(base, report);
}

}  // namespace zubrik::bench
