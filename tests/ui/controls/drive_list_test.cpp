// SPDX-License-Identifier: MIT
#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/file_name.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/wait_until.h"
#include "ui/controls/drive_list.h"

namespace zubrik {
namespace {

// Fake mount points; none of them exists, and no real volume is mounted below them.
const FileName kFake = FileName::fromText("/zubrik-fake");
// These two lie inside the mount before them, so one path can be held by up to three fake volumes
// and the root at once, and the tests can tell the deepest match from any other.
const FileName kDeeper = FileName::fromText("/zubrik-fake/deeper");
const FileName kDeepest = FileName::fromText("/zubrik-fake/deeper/still");
const FileName kRoot = FileName::fromText("/");

// Line texts from top to bottom, so one comparison checks order, labels and that nothing extra is
// listed.
QStringList lines(const DriveList& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        texts.append(list.itemText(i));
    }
    return texts;
}

class DriveListTest : public testing::Test {
protected:
    void SetUp() override {
        // Given out of order, a nested mount before its parent, and one with an empty label, so
        // the order the tests expect has to come from the list itself.
        platform_.extraVolumes = {{kDeeper, ""}, {kFake, "Fake"}, {kDeepest, "Still"}};
    }

    RecordingPlatform platform_;
};

TEST_F(DriveListTest, ListsEachVolumeAsRootAndLabel) {
    DriveList list(platform_);

    // A label follows its root after two spaces, in brackets; the volume with an empty label gets
    // neither.
    EXPECT_EQ(lines(list), (QStringList{"/", "/zubrik-fake  [Fake]", "/zubrik-fake/deeper",
                                        "/zubrik-fake/deeper/still  [Still]"}));
    EXPECT_EQ(list.drive(), kRoot);
}

TEST_F(DriveListTest, EachRootIsListedOnce) {
    platform_.extraVolumes.push_back({kRoot, "again"});
    // The trailing slash makes the bytes differ from kFake though the folder is the same, so
    // comparing raw bytes would list it twice.
    platform_.extraVolumes.push_back({FileName::fromBytes(kFake.bytes() + "/"), "again"});
    DriveList list(platform_);
    QList<FileName> roots;
    for (int i = 0; i < list.count(); ++i) {
        // drive() tells only the current line's root, so each line is made current in turn to
        // collect them all.
        list.setCurrentIndex(i);
        roots.append(list.drive());
    }
    EXPECT_EQ(roots.count(kRoot), 1);
    EXPECT_EQ(roots.count(kFake), 1);
    // Of two entries for one root the earlier keeps its label: "Fake" was there before "again".
    EXPECT_FALSE(lines(list).contains("/zubrik-fake  [again]"));
}

TEST_F(DriveListTest, SetDrivePicksTheDeepestMountHoldingThePathSilently) {
    struct Case {
        const char* path;
        FileName expected;
    };
    // A mount holds a path only at a whole name: "/zubrik-fake/deeperx" starts with the text of
    // kDeeper but belongs to kFake. Dots are resolved first, so "/zubrik-fake/deeper/../x" counts
    // as "/zubrik-fake/x" and also gives kFake.
    const std::vector<Case> cases = {
        {"/zubrik-fake/deeper/x/y", kDeeper},     {"/zubrik-fake/deeper", kDeeper},
        {"/zubrik-fake/deeper/still/", kDeepest}, {"/zubrik-fake/deeperx", kFake},
        {"/zubrik-fake/deeper/../x", kFake},      {"/zubrik-fake", kFake},
        {"/zubrik-elsewhere/a", kRoot},           {"/", kRoot},
    };
    DriveList list(platform_);
    QSignalSpy changes(&list, &DriveList::changed);
    for (const Case& c : cases) {
        // Starting from kDeepest makes a setDrive() that does nothing show up in the cases that
        // expect another volume.
        list.setDrive(kDeepest);
        list.setDrive(FileName::fromText(c.path));
        EXPECT_EQ(list.drive(), c.expected) << c.path;
        EXPECT_TRUE(list.currentText().startsWith(c.expected.shown())) << c.path;
    }
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(DriveListTest, ChangedOnlyWhenTheUserPicksAnotherVolume) {
    DriveList list(platform_);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The third of four lines, so there is one below for Down and the way back for Up.
    list.setDrive(kDeeper);
    QSignalSpy changes(&list, &DriveList::changed);
    QSignalSpy again(&list, &DriveList::pickedAgain);

    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.drive(), kDeepest);
    EXPECT_EQ(changes.count(), 1);

    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.drive(), kDeeper);
    EXPECT_EQ(changes.count(), 2);

    EXPECT_EQ(again.count(), 0);

    // Picking the line already shown from the popup is no change, but it is told.
    list.showPopup();
    // The key goes to the popup's view, where the current line is still kDeeper; sent to the list
    // itself it would not pick from the popup.
    QTest::keyClick(list.view(), Qt::Key_Return);
    EXPECT_EQ(list.drive(), kDeeper);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(again.count(), 1);

    // Changes made by the program, not the user, raise neither signal, even when the volume
    // differs.
    list.setDrive(kFake);
    list.refreshVolumes();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(again.count(), 1);
}

TEST_F(DriveListTest, RefreshKeepsTheCurrentVolume) {
    DriveList list(platform_);
    list.setDrive(kDeeper);

    // Sorts before "/zubrik-fake", so kDeeper moves from index 2 to 3: the current volume has to
    // be found again by its root, not by its index.
    platform_.extraVolumes.push_back({FileName::fromText("/zubrik-added"), ""});
    list.refreshVolumes();
    EXPECT_EQ(lines(list),
              (QStringList{"/", "/zubrik-added", "/zubrik-fake  [Fake]", "/zubrik-fake/deeper",
                           "/zubrik-fake/deeper/still  [Still]"}));
    EXPECT_EQ(list.drive(), kDeeper);

    // When it is unmounted, the volume now holding its mount point is current.
    platform_.extraVolumes = {{kFake, "Fake"}};
    list.refreshVolumes();
    EXPECT_EQ(list.drive(), kFake);
    EXPECT_EQ(lines(list), (QStringList{"/", "/zubrik-fake  [Fake]"}));
}

TEST_F(DriveListTest, AVolumeMountedLaterAppearsWhenTheListOpens) {
    DriveList list(platform_);
    list.setDrive(kDeeper);
    platform_.extraVolumes.push_back({FileName::fromText("/zubrik-plugged-in"), "USB"});
    // Shows that the list has not noticed the volume by itself, so its appearance below is the
    // work of showPopup(). It is checked without waiting, since this list reads its volumes on the
    // spot.
    ASSERT_FALSE(lines(list).contains("/zubrik-plugged-in  [USB]"));
    list.showPopup();
    EXPECT_TRUE(lines(list).contains("/zubrik-plugged-in  [USB]"));
    EXPECT_EQ(list.drive(), kDeeper);
    list.hidePopup();
}

// A card mounted under its Shift-JIS label (カード) reads as Japanese and is opened by its bytes.
TEST_F(DriveListTest, AMountPointThatIsNotUtf8IsShownReadablyAndKeepsItsBytes) {
    const QByteArray card = "/zubrik-fake/\x83\x4a\x81\x5b\x83\x68";
    platform_.extraVolumes.push_back({FileName::fromBytes(card), "CARD"});
    DriveList list(platform_);
    const int line =
        static_cast<int>(lines(list).indexOf(QStringLiteral("/zubrik-fake/カード  [CARD]")));
    // indexOf() gives -1 when the line is missing; stopping here prints the lines there are
    // instead of selecting none.
    ASSERT_GE(line, 0) << lines(list).join(u'|').toStdString();
    list.setCurrentIndex(line);
    EXPECT_EQ(list.drive().bytes(), card);
}

// Volumes whose reading the test holds on the worker, as a mount that does not answer would.
class HeldVolumes : public VolumeSource {
public:
    explicit HeldVolumes(std::vector<Volume> volumes) : volumes_(std::move(volumes)) {}

    // Counts the arrival before waiting, so a test can see that a reading has begun while it is
    // still held. The wait gives up the mutex, which lets the test call the other methods
    // meanwhile, and the volumes are copied under the lock after waking. A reading on the test's
    // own thread while held would never end, as that thread could not reach release().
    std::vector<Volume> mountedVolumes() override {
        if (QThread::currentThread() == gui_) ++readOnGuiThread;
        std::unique_lock lock(mutex_);
        ++reached_;
        opened_.wait(lock, [this] { return !held_; });
        return volumes_;
    }
    void hold() {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            // The flag changes under the mutex so that a reader about to wait cannot miss it; the
            // lock ends before the notify so that a woken reader need not wait for it.
            const std::lock_guard lock(mutex_);
            held_ = false;
        }
        opened_.notify_all();
    }
    // A reading already held returns the added volume too, as it copies the list only once
    // released.
    void add(const Volume& volume) {
        const std::lock_guard lock(mutex_);
        volumes_.push_back(volume);
    }
    int reached() {
        const std::lock_guard lock(mutex_);
        return reached_;
    }

    std::atomic<int> readOnGuiThread = 0;

private:
    // Taken at construction, so the source has to be made on the GUI thread for the count to mean
    // anything.
    QThread* const gui_ = QThread::currentThread();
    std::mutex mutex_;  // guards the three below
    std::condition_variable opened_;
    bool held_ = false;
    int reached_ = 0;
    std::vector<Volume> volumes_;
};

// Read in the background, the list is empty while a mount does not answer, and a drive set
// meanwhile (the window's start folder) is current once the volumes come, silently.
TEST(DriveListInBackgroundTest, FillsWhenTheVolumesComeWithTheDriveSetMeanwhile) {
    HeldVolumes source({{kRoot, ""}, {kFake, "Fake"}, {kDeeper, ""}});
    source.hold();
    DriveList list(source, nullptr, Listing::InBackground);
    QSignalSpy changes(&list, &DriveList::changed);
    ASSERT_TRUE(test::waitUntil([&] { return source.reached() == 1; }));
    EXPECT_TRUE(list.isListing());
    EXPECT_EQ(list.count(), 0);
    list.setDrive(FileName::fromText("/zubrik-fake/deeper/DCIM"));
    EXPECT_EQ(list.drive(), FileName());
    // The start folder could not be opened: the folder list, with nothing open, puts the
    // drive list back on no folder, which changes nothing.
    list.setDrive(FileName());

    source.release();
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    EXPECT_EQ(lines(list), (QStringList{"/", "/zubrik-fake  [Fake]", "/zubrik-fake/deeper"}));
    EXPECT_EQ(list.drive(), kDeeper);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(source.readOnGuiThread, 0);
}

// Opened, the list shows the volumes it knows at once and a volume mounted since when it has
// been read, the current one kept.
TEST(DriveListInBackgroundTest, APopupShowsTheKnownLinesAtOnceAndANewVolumeWhenRead) {
    HeldVolumes source({{kRoot, ""}, {kFake, "Fake"}});
    DriveList list(source, nullptr, Listing::InBackground);
    // The first reading has to be over before hold(), or it could be caught in place of the
    // popup's.
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    list.setDrive(kFake);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    source.hold();
    source.add({FileName::fromText("/zubrik-plugged-in"), "USB"});
    list.showPopup();
    EXPECT_TRUE(list.view()->isVisible());
    EXPECT_EQ(lines(list), (QStringList{"/", "/zubrik-fake  [Fake]"}));
    // The second reading is the popup's; the first was the constructor's.
    ASSERT_TRUE(test::waitUntil([&] { return source.reached() == 2; }));

    source.release();
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    EXPECT_EQ(lines(list), (QStringList{"/", "/zubrik-fake  [Fake]", "/zubrik-plugged-in  [USB]"}));
    EXPECT_EQ(list.drive(), kFake);
    EXPECT_EQ(source.readOnGuiThread, 0);
    list.hidePopup();
}

// The list says once that the volumes last asked for are shown, not for a reading that a later
// one overtook.
TEST(DriveListInBackgroundTest, ListingDoneIsToldOnceTheVolumesLastAskedForAreShown) {
    HeldVolumes source({{kRoot, ""}});
    source.hold();
    DriveList list(source, nullptr, Listing::InBackground);
    QStringList told;
    QObject::connect(&list, &DriveList::listingDone, [&] {
        told << (list.isListing() ? "done while listing" : "done");
        told << lines(list);
    });
    ASSERT_TRUE(test::waitUntil([&] { return source.reached() == 1; }));
    source.add({kFake, "Fake"});
    list.refreshVolumes();
    list.refreshVolumes();

    source.release();
    ASSERT_TRUE(test::waitUntil([&] { return !list.isListing(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, (QStringList{"done", "/", "/zubrik-fake  [Fake]"}));
    EXPECT_EQ(source.reached(), 2);  // the one held, and the newest of the two asked since
}

}  // namespace
}  // namespace zubrik
