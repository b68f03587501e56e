// SPDX-License-Identifier: MIT
// Folders opened in the window and in the folder dialog are read on the lists' workers: the
// window goes on handling its events while a slow folder is read, and shows it when it comes.
#include <QAbstractItemView>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include "tests/support/gate.h"
#include "tests/support/held_folder.h"
#include "tests/support/printers.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"

namespace zubrik {
namespace {

class FolderOpenTest : public WindowTest {
protected:
    // True once a timer set now has fired: the window's events go on.
    static bool eventsGoOn() {
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        return test::waitUntil([&] { return ticked; });
    }
    // The widgets themselves, found without letting the window settle first.
    template <typename T>
    T* control(const char* name) const {
        T* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QStringList lines() const {
        QStringList names;
        const auto* files = control<FileList>("filList");
        for (int i = 0; i < files->listCount(); ++i) names << files->lineText(i);
        return names;
    }
    FileName here() const { return FileName::fromText(QDir::cleanPath(root.path())); }
};

// The window shows before its folder has been read; the lists fill once it has, with nothing
// selected or previewed, as at every start.
TEST_F(FolderOpenTest, TheWindowShowsAtOnceAndFillsWhenItsFolderIsRead) {
    writePicture(path(QStringLiteral("a.jpg")), 8, 8, "JPEG");
    writePicture(path(QStringLiteral("b.jpg")), 8, 8, "JPEG");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub"))));
    test::HeldFolder held(platform, here());

    window = std::make_unique<Form1>(platform, platform, platform);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(held.reached());
    EXPECT_TRUE(eventsGoOn());
    EXPECT_FALSE(window->settled());
    EXPECT_EQ(control<DirectoryList>("dirList")->count(), 0);
    EXPECT_EQ(control<FileList>("filList")->listCount(), 0);

    held.release();
    settle();
    EXPECT_EQ(control<DirectoryList>("dirList")->path(), here());
    EXPECT_EQ(lines(), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(control<FileList>("filList")->listIndex(), -1);
    EXPECT_FALSE(window->state().picLoaded);
    EXPECT_TRUE(control<PictureBox>("Picture1")->picture().isNull());
    EXPECT_EQ(platform.calls(Operation::LoadPicture), 0);
    EXPECT_EQ(held.readOnGuiThread(), 0);
}

// A mount that does not answer holds neither the window nor its folder: the drive list fills
// once the volumes have been read, with the start folder's volume current.
TEST_F(FolderOpenTest, AMountThatDoesNotAnswerHoldsNeitherTheWindowNorItsFolder) {
    writePicture(path(QStringLiteral("a.jpg")), 8, 8, "JPEG");
    platform.extraVolumes = {Volume{here(), QStringLiteral("HERE")}};
    test::Gate volumes;
    // Opened whatever happens, before the window goes: it waits for its workers.
    const std::unique_ptr<test::Gate, void (*)(test::Gate*)> openAtEnd(
        &volumes, [](test::Gate* gate) { gate->open(); });
    std::atomic<int> onGuiThread = 0;
    QThread* const gui = QThread::currentThread();
    platform.beforeOperation = [&](Operation operation, const FileName&) {
        if (operation != Operation::MountedVolumes) return;
        if (QThread::currentThread() == gui) {
            ++onGuiThread;
            return;
        }
        volumes.pass();
    };

    window = std::make_unique<Form1>(platform, platform, platform);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(test::waitUntil([&] { return volumes.reached(); }));
    ASSERT_TRUE(test::waitUntil([&] { return lines() == QStringList{"a.jpg"}; }));
    EXPECT_TRUE(eventsGoOn());
    auto* drives = control<DriveList>("drvList");
    EXPECT_EQ(drives->count(), 0);
    EXPECT_FALSE(window->settled());

    volumes.open();
    settle();
    platform.beforeOperation = nullptr;
    EXPECT_EQ(drives->drive(), here());
    EXPECT_TRUE(drives->currentText().contains(QStringLiteral("[HERE]")));
    EXPECT_EQ(control<DirectoryList>("dirList")->path(), here());
    EXPECT_EQ(onGuiThread, 0);
}

// A folder opened from its line: the old picture goes once the folder is open, a transfer
// click while its files are still being read sends nothing, and once they are there the
// remembered line is selected and previewed.
TEST_F(FolderOpenTest, AFolderOpenedIsShownThenListedThenPreviewed) {
    const QString next = path(QStringLiteral("next"));
    const QString slot = path(QStringLiteral("slot"));
    ASSERT_TRUE(QDir().mkpath(next));
    ASSERT_TRUE(QDir().mkpath(slot));
    writePicture(path(QStringLiteral("old.jpg")), 8, 8, "JPEG");
    for (const char* name : {"n0.jpg", "n1.jpg", "n2.jpg"}) {
        writePicture(next + QLatin1Char('/') + QLatin1String(name), 10, 6, "JPEG");
    }
    open();
    window->session().destinations().setFolder(0, FileName::fromText(slot));
    window->session().setNowListIndex(1);
    window->dirList_Change();
    settle();
    ASSERT_TRUE(window->state().picLoaded);
    ASSERT_EQ(window->findChild<FileList*>(QStringLiteral("filList"))->fileName(),
              FileName::fromText("old.jpg"));

    // The folder list's reading passes; the file list's is held.
    test::HeldFolder held(platform, FileName::fromText(next), 1);
    auto* folders = control<DirectoryList>("dirList");
    const QList<QListWidgetItem*> line = folders->findItems("next", Qt::MatchExactly);
    ASSERT_EQ(line.size(), 1);
    const QPoint centre = folders->visualItemRect(line.first()).center();
    QTest::mouseClick(folders->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(folders->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(held.reached());
    EXPECT_TRUE(eventsGoOn());
    EXPECT_EQ(folders->path(), FileName::fromText(next));
    EXPECT_TRUE(control<FileList>("filList")->isListing());
    EXPECT_FALSE(window->state().picLoaded);
    EXPECT_TRUE(control<PictureBox>("Picture1")->picture().isNull());
    QTest::mouseClick(control<QPushButton>("CopyCmd(0)"), Qt::LeftButton);
    EXPECT_TRUE(eventsGoOn());

    held.release();
    settle();
    EXPECT_EQ(lines(), (QStringList{"n0.jpg", "n1.jpg", "n2.jpg"}));
    EXPECT_EQ(control<FileList>("filList")->listIndex(), 1);
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_EQ(platform.calls(Operation::LoadPicture, FileName::fromText(next + "/n1.jpg")), 1);
    EXPECT_TRUE(QDir(slot).isEmpty());
    EXPECT_EQ(platform.calls(Operation::CopyFile), 0);
    EXPECT_TRUE(platform.messages.isEmpty());
    EXPECT_EQ(held.readOnGuiThread(), 0);
}

// Picks, in the drive list given, the line of the volume labelled CARD.
void pickCard(DriveList& drives) {
    int cardLine = -1;
    for (int i = 0; i < drives.count(); ++i) {
        if (drives.itemText(i).contains(QStringLiteral("CARD"))) cardLine = i;
    }
    ASSERT_GE(cardLine, 0);
    drives.showPopup();
    drives.view()->setCurrentIndex(drives.model()->index(cardLine, 0));
    QTest::keyClick(drives.view(), Qt::Key_Return);
}

// A volume picked whose root cannot be read, in the window and in the dialog: the events go on
// while it is tried, and then the drive list shows the open folder's volume again, silently.
TEST_F(FolderOpenTest, AVolumeThatCannotBeOpenedPutsTheDriveListBack) {
    const FileName card = FileName::fromText(path(QStringLiteral("card not there")));
    platform.extraVolumes = {Volume{card, QStringLiteral("CARD")}};
    writePicture(path(QStringLiteral("a.jpg")), 8, 8, "JPEG");
    open();
    const auto tryTheCard = [&](DriveList& drives, DirectoryList& folders) {
        const FileName before = drives.drive();
        ASSERT_NE(before, card);
        test::HeldFolder held(platform, card);
        pickCard(drives);
        ASSERT_TRUE(held.reached());
        EXPECT_TRUE(eventsGoOn());
        EXPECT_EQ(drives.drive(), card);

        held.release();
        ASSERT_TRUE(test::waitUntil([&] { return !folders.isListing(); }));
        EXPECT_EQ(drives.drive(), before);
        EXPECT_EQ(folders.path(), here());
        EXPECT_EQ(held.readOnGuiThread(), 0);
    };
    {
        SCOPED_TRACE("the window");
        tryTheCard(*control<DriveList>("drvList"), *control<DirectoryList>("dirList"));
        settle();
        EXPECT_EQ(lines(), QStringList{"a.jpg"});
    }
    {
        SCOPED_TRACE("the dialog");
        withDialog(0, [&](QDialog& dialog) {
            settle();
            tryTheCard(*dialog.findChild<DriveList*>(QStringLiteral("DrvList2")),
                       *dialog.findChild<DirectoryList*>(QStringLiteral("dirList2")));
            EXPECT_TRUE(dialog.isVisible());
            choose(dialog, {}, "CmdCancel2");
        });
    }
    EXPECT_TRUE(platform.messages.isEmpty());
}

// OK looks at the dialog's folder on the list's worker: the dialog goes on while it looks,
// further clicks on OK start nothing more, and the answer decides: the folder taken, or, when
// it was removed meanwhile, the note and its parent.
TEST_F(FolderOpenTest, OkIsAnsweredOnceTheFolderHasBeenLookedAt) {
    const QString dest = path(QStringLiteral("dest"));
    const QString chosen = path(QStringLiteral("dest/chosen"));
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed meanwhile" : "still there");
        if (!window) open();
        settle();
        ASSERT_TRUE(QDir().mkpath(chosen));
        const FileName folder = FileName::fromText(chosen);
        const int slot = removed ? 1 : 0;
        withDialog(slot, [&](QDialog& dialog) {
            auto* folders = dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"));
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("CmdOk2"));
            auto* note = dialog.findChild<QLabel*>(QStringLiteral("GoneNote"));
            ASSERT_TRUE(folders->setPath(folder));
            const int readings = platform.calls(Operation::ListFolder, folder);
            test::HeldFolder held(platform, folder);
            QTest::mouseClick(ok, Qt::LeftButton);
            ASSERT_TRUE(held.reached());
            EXPECT_TRUE(eventsGoOn());
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_TRUE(eventsGoOn());
            EXPECT_TRUE(dialog.isVisible());
            if (removed) {
                ASSERT_TRUE(QDir(chosen).removeRecursively());
            }

            held.release();
            ASSERT_TRUE(test::waitUntil([&] { return !folders->isListing(); }));
            EXPECT_EQ(platform.calls(Operation::ListFolder, folder), readings + 1);
            EXPECT_EQ(dialog.isVisible(), removed);
            EXPECT_EQ(note->isVisible(), removed);
            if (removed) {
                EXPECT_EQ(folders->path(), FileName::fromText(dest));
                choose(dialog, {}, "CmdCancel2");
            }
        });
        settle();
        EXPECT_EQ(window->session().destinations().hasFolder(slot), !removed);
        if (!removed) {
            EXPECT_EQ(window->session().destinations().folder(slot), folder);
        }
    }
}

// The dialog shows at once and opens at the slot's folder once that has been read.
TEST_F(FolderOpenTest, TheDialogOpensAtTheSlotsFolderOnceItHasBeenRead) {
    const QString deep = path(QStringLiteral("a/b"));
    ASSERT_TRUE(QDir().mkpath(deep));
    open();
    chooseSlotFolder(2, deep);
    settle();
    const FileName folder = FileName::fromText(deep);
    test::HeldFolder held(platform, folder);
    withDialog(2, [&](QDialog& dialog) {
        auto* folders = dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"));
        ASSERT_TRUE(held.reached());
        EXPECT_TRUE(eventsGoOn());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(folders->count(), 0);

        held.release();
        ASSERT_TRUE(test::waitUntil([&] { return !folders->isListing(); }));
        EXPECT_EQ(folders->path(), folder);
        EXPECT_EQ(dialog.findChild<DriveList*>(QStringLiteral("DrvList2"))->drive(),
                  control<DriveList>("drvList")->drive());
        choose(dialog, {}, "CmdCancel2");
    });
    EXPECT_EQ(held.readOnGuiThread(), 0);
}

}  // namespace
}  // namespace zubrik
