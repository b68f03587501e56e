// SPDX-License-Identifier: MIT
#include <QComboBox>

#include "tests/support/printers.h"
#include "tests/support/seam.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

// Opens the main window on folders of small pictures and works its drive, folder and file lists as
// a user would, by keys, clicks and signals. What comes of it is read from the selected line, the
// window's state and the calls and messages the platform recorded. Folders are mostly written
// before the window opens and then entered through openFolder(), which also waits for the file
// list. settle() stands between the steps so that a check does not run ahead of the work a step
// started.
class BrowsingTest : public WindowTest {
protected:
    // File number i is 16 + i pixels wide, so f0.jpg is 16 x 16 and f2.jpg is 18 x 16: the size
    // alone identifies a picture. Returns the folder's path as text.
    QString folderOf(int count, const QString& name) {
        QString folder = path(name);
        settle();
        EXPECT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < count; ++i) {
            writePicture(folder + QStringLiteral("/f%1.jpg").arg(i), 16 + i, 16, "JPEG");
        }
        return folder;
    }
    // Opens a folder, written as text, as the user does through the folder list.
    bool openFolder(const QString& folder) {
        // A folder that setPath() refuses gives false at once, without waiting for a listing.
        return folders()->setPath(FileName::fromText(folder)) && filesListed();
    }
    // Looked up on each call, because a test may replace the window, and a pointer kept from the
    // old one would dangle.
    DirectoryList* folders() { return find<DirectoryList>(QStringLiteral("dirList")); }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
};

TEST_F(BrowsingTest, ANewFolderSelectsTheRememberedLineAndDecodesItOnce) {
    const QString five = folderOf(5, QStringLiteral("five"));
    open();
    // Set before the folder is opened, since opening it is what applies the remembered line: index
    // 2 of five files is f2.jpg.
    window->session().setNowListIndex(2);
    settle();
    ASSERT_TRUE(openFolder(five));
    EXPECT_EQ(files()->listIndex(), 2);
    EXPECT_EQ(files()->fileName(), FileName::fromText("f2.jpg"));
    EXPECT_TRUE(window->state().picLoaded);
    // Selecting by code and the preview after it decode the picture once.
    settle();
    EXPECT_EQ(platform.calls(Operation::LoadPicture, FileName::fromText(five + "/f2.jpg")), 1);
}

TEST_F(BrowsingTest, AShorterFolderSelectsItsLastLine) {
    const QString two = folderOf(2, QStringLiteral("two"));
    open();
    window->session().setNowListIndex(4);
    settle();
    ASSERT_TRUE(openFolder(two));
    EXPECT_EQ(files()->listIndex(), 1);
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_EQ(window->session().nowListIndex(), 4);  // browsing never changes it
}

TEST_F(BrowsingTest, ArrowKeysAndClicksPreviewEachFile) {
    const QString three = folderOf(3, QStringLiteral("three"));
    open();
    // Each file of the folder is 16 + its number pixels wide: the measuring box tells which
    // one is previewed. Decoded once each, whether ahead or when it is shown.
    auto* measuring = find<QWidget>(QStringLiteral("Image1"));
    const auto previewed = [&](int number) {
        settle();
        EXPECT_EQ(measuring->size(), QSize(16 + number, 16)) << "f" << number;
        EXPECT_EQ(
            platform.calls(Operation::LoadPicture,
                           FileName::fromText(three + QStringLiteral("/f%1.jpg").arg(number))),
            1)
            << "f" << number;
    };
    settle();
    ASSERT_TRUE(openFolder(three));
    previewed(0);
    QTest::keyClick(files(), Qt::Key_Down);
    settle();
    EXPECT_EQ(files()->listIndex(), 1);
    previewed(1);
    QTest::keyClick(files(), Qt::Key_Down);
    settle();
    EXPECT_EQ(files()->listIndex(), 2);
    previewed(2);
    const QRect first = files()->lineRect(0);
    QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, first.center());
    settle();
    EXPECT_EQ(files()->listIndex(), 0);
    previewed(0);
    settle();
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_EQ(window->session().nowListIndex(), 0);
}

TEST_F(BrowsingTest, OnlyTheThreeKindsAreListedWhateverTheirCase) {
    const QString folder = path(QStringLiteral("mixed"));
    settle();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"a.GIF", "b.Jpg", "c.bmp", "d.png", "e.jpeg"}) {
        writePicture(folder + QLatin1Char('/') + QLatin1String(name), 8, 8, "PNG");
    }
    open();
    settle();
    ASSERT_TRUE(openFolder(folder));
    QStringList listed;
    for (int i = 0; i < files()->listCount(); ++i) {
        listed << files()->lineText(i);
    }
    settle();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("a.GIF"), QStringLiteral("b.Jpg"),
                                   QStringLiteral("c.bmp")}));
}

TEST_F(BrowsingTest, AVolumeThatCannotBeOpenedPutsTheDriveListBackSilently) {
    // Added before open(), so that the drive list already has the volume when the window comes up.
    platform.extraVolumes.push_back(
        Volume{FileName::fromText("/no/such/volume"), QStringLiteral("gone")});
    open();
    auto* drives = find<DriveList>(QStringLiteral("drvList"));
    const FileName before = drives->drive();
    const FileName folderBefore = folders()->path();
    // Stays -1 if the volume never reached the list, which stops the test before a wrong entry is
    // chosen.
    int ghost = -1;
    for (int i = 0; i < drives->count(); ++i) {
        if (drives->itemText(i).contains(QStringLiteral("/no/such/volume"))) {
            ghost = i;
        }
    }
    settle();
    ASSERT_GE(ghost, 0);
    drives->setCurrentIndex(ghost);
    // Setting the index by code does not emit activated(), which Qt keeps for a choice made by the
    // user, so the signal is sent by hand.
    emit drives->activated(ghost);
    settle();
    EXPECT_EQ(drives->drive(), before);
    EXPECT_EQ(folders()->path(), folderBefore);
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(BrowsingTest, AFolderThatCannotBeReadLeavesEverythingAsItWas) {
    const QString two = folderOf(2, QStringLiteral("two"));
    open();
    settle();
    ASSERT_TRUE(openFolder(two));
    // Set only once the first folder is listed, so that the failure meets the next one and there
    // is an earlier state to keep.
    platform.failWith(Operation::ListFolder, ErrorNumber::PermissionDenied);
    settle();
    EXPECT_FALSE(openFolder(root.path()));
    EXPECT_EQ(folders()->path(), FileName::fromText(two));
    EXPECT_EQ(files()->listCount(), 2);
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(BrowsingTest, TheFirstKeyAfterTabbingInSkipsNoPicture) {
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        QStringList previewed;  // in order; the last one is selected at the end
    };
    const std::vector<Case> cases = {
        {"Down", {Qt::Key_Down}, {"f0.jpg"}},
        {"Up", {Qt::Key_Up}, {"f0.jpg"}},
        {"Down, Down", {Qt::Key_Down, Qt::Key_Down}, {"f0.jpg", "f1.jpg"}},
        {"Up, Down", {Qt::Key_Up, Qt::Key_Down}, {"f0.jpg", "f1.jpg"}},
        {"Down, Up", {Qt::Key_Down, Qt::Key_Up}, {"f0.jpg"}},
        {"Home", {Qt::Key_Home}, {"f0.jpg"}},
        {"Page Up", {Qt::Key_PageUp}, {"f0.jpg"}},
        {"End", {Qt::Key_End}, {"f2.jpg"}},
        {"Page Down", {Qt::Key_PageDown}, {"f2.jpg"}},
    };
    // The program starts in a folder of three pictures, with nothing selected.
    for (int i = 0; i < 3; ++i) {
        writePicture(path(QStringLiteral("f%1.jpg").arg(i)), 16 + i, 16, "JPEG");
    }
    QStringList previewed;
    platform.beforeOperation = [&](Operation operation, const FileName& file) {
        if (operation == Operation::LoadPicture) {
            previewed << file.lastPart().shown();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        open();
        // Each preview then decodes its picture here, when it is shown, so the hook sees
        // the previews in order (and no decode ahead on another thread).
        test::Seam::setDecodingAhead(window->previews(), false);
        settle();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(files()->listIndex(), -1);
        previewed.clear();

        // The file list follows the exit button in the tab order.
        auto* exit = find<QPushButton>(QStringLiteral("cmdExit"));
        exit->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(exit, Qt::Key_Tab);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), files());
        for (Qt::Key key : c.keys) {
            QTest::keyClick(files(), key);
            settle();
        }
        settle();
        EXPECT_EQ(previewed, c.previewed);
        EXPECT_EQ(files()->fileName(), FileName::fromText(c.previewed.last()));
        EXPECT_TRUE(window->state().picLoaded);
    }
    settle();
    EXPECT_EQ(platform.endCalls, 0);
}

}  // namespace
}  // namespace zubrik
