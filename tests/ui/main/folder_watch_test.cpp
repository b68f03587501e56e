// SPDX-License-Identifier: MIT
// The main window when its folder changes from outside: the preview stays, moves on, or is
// shown again, and F5 where the folder cannot be watched.
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <mutex>
#include <vector>

#include "tests/support/printers.h"
#include "tests/support/wait_until.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::waitUntil;

// Changes files on disk behind an open main window and checks which line is selected, what is
// previewed and how often it was decoded. The usual path is to write numbered pictures, open the
// window on one of them, change the folder, and wait until the list or the measuring box shows the
// change. The change reaches the window asynchronously, so settle() follows the wait and lets the
// preview catch up before anything is compared. Two tests start the reading themselves, one with
// F5 and one by opening another folder.
class FolderWatchTest : public WindowTest {
protected:
    // Pictures p0.jpg .. p<count-1>.jpg in the root, each 16 + its number pixels wide, so
    // that the measuring box tells which one is previewed.
    void writePictures(int count) {
        // The height is 16 throughout, so only the width tells pictures apart: p2.jpg is 18 x 16.
        for (int i = 0; i < count; ++i) writePicture(picture(i), 16 + i, 16, "JPEG");
    }
    QString picture(int number) const { return path(QStringLiteral("p%1.jpg").arg(number)); }
    FileName pictureName(int number) const { return FileName::fromText(picture(number)); }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    QWidget* measuring() { return find<QWidget>(QStringLiteral("Image1")); }
    // Opens the window at the root and selects the line as a click does.
    void openAt(int line) {
        open();
        files()->setSelected(line, true);
        // Emitted by hand because no mouse event is sent here, only a selection made from code.
        emit files()->clicked();
        settle();
        ASSERT_TRUE(window->state().picLoaded);
    }
    // Counts every load of the file since the platform started counting, so a test compares the
    // number before and after its change.
    int decodes(int number) const {
        return platform.calls(Operation::LoadPicture, pictureName(number));
    }
};

TEST_F(FolderWatchTest, TheSelectedPictureRemovedFromOutsideMovesThePreviewOn) {
    writePictures(4);
    openAt(1);
    // The spy records only what is emitted after it is made, so it must exist before the file is
    // removed.
    QSignalSpy changes(files(), &FileList::changedOutside);

    ASSERT_TRUE(QFile::remove(picture(1)));

    // Four pictures less one leave three; the signal shows that the new count came from a change
    // outside.
    ASSERT_TRUE(waitUntil([&] { return changes.count() > 0 && files()->listCount() == 3; }));
    settle();
    EXPECT_EQ(files()->fileName(), FileName::fromText("p2.jpg"));
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_EQ(measuring()->size(), QSize(18, 16));
    // A file that vanished while previewed is no error to the user, so no message may appear.
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u' ').toStdString();
}

TEST_F(FolderWatchTest, TheLastPictureRemovedEmptiesThePreview) {
    writePictures(1);
    openAt(0);
    QSignalSpy changes(files(), &FileList::changedOutside);

    ASSERT_TRUE(QFile::remove(picture(0)));

    ASSERT_TRUE(waitUntil([&] { return changes.count() > 0 && files()->listCount() == 0; }));
    settle();
    EXPECT_FALSE(window->state().picLoaded);
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u' ').toStdString();
}

TEST_F(FolderWatchTest, AnotherFileComingOrGoingDecodesNothingAgain) {
    writePictures(3);
    openAt(2);
    // Taken after openAt() has settled, so the decodes for opening the picture are already
    // counted.
    const int before = decodes(2);
    QSignalSpy changes(files(), &FileList::changedOutside);

    writePicture(path("a.jpg"), 40, 40, "JPEG");
    ASSERT_TRUE(QFile::remove(picture(0)));

    // Three pictures plus one less one make three again, the count from before, so the signal is
    // needed to tell that the list was read anew.
    ASSERT_TRUE(waitUntil([&] { return changes.count() > 0 && files()->listCount() == 3; }));
    settle();
    EXPECT_EQ(files()->fileName(), FileName::fromText("p2.jpg"));
    EXPECT_EQ(decodes(2), before);
    EXPECT_EQ(measuring()->size(), QSize(18, 16));
}

TEST_F(FolderWatchTest, ThePictureWrittenAnewUnderItsNameIsPreviewedAgain) {
    writePictures(2);
    openAt(1);
    QSignalSpy changes(files(), &FileList::changedOutside);

    // As an editor saves: a new file renamed over the old one.
    writePicture(path(".p1.tmp.jpg"), 60, 30, "JPEG");
    // The rename puts the new file in place in one step, so the folder lists the same names as
    // before and only the contents of p1.jpg differ.
    ASSERT_TRUE(std::rename(path(".p1.tmp.jpg").toUtf8().constData(),
                            picture(1).toUtf8().constData()) == 0);

    // Neither the names nor the number of files change, so the wait looks at the measuring box,
    // which goes from 17 x 16 to 60 x 30.
    ASSERT_TRUE(waitUntil([&] { return measuring()->size() == QSize(60, 30); }))
        << measuring()->width() << "x" << measuring()->height();
    settle();
    EXPECT_EQ(files()->fileName(), FileName::fromText("p1.jpg"));
    EXPECT_TRUE(window->state().picLoaded);
    // Writing the temporary file and renaming it may be reported together or apart, so the exact
    // number is left open.
    EXPECT_GE(changes.count(), 1);
}

TEST_F(FolderWatchTest, F5ReadsTheFolderWhereItCannotBeWatched) {
    // Set before the window opens, so that its very first attempt to watch the folder fails.
    platform.failWith(Operation::WatchFolder, ErrorNumber::DiskNotReady);
    writePictures(2);
    openAt(1);
    ASSERT_TRUE(QFile::remove(picture(1)));
    writePicture(path("new.jpg"), 30, 30, "JPEG");
    ASSERT_TRUE(QDir(root.path()).mkdir("sub"));

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Made after the changes on disk and just before the key, so the one signal awaited below
    // belongs to F5.
    QSignalSpy changes(files(), &FileList::changedOutside);
    auto* folders = find<DirectoryList>(QStringLiteral("dirList"));
    QTest::keyClick(files(), Qt::Key_F5);

    // Both lists are read on their workers.
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 1 && !folders->isListing(); }));
    settle();
    EXPECT_EQ(files()->listCount(), 2);
    EXPECT_EQ(files()->fileName(), FileName::fromText("p0.jpg"));  // the last line now
    EXPECT_EQ(measuring()->size(), QSize(16, 16));
    const QListWidgetItem* last = folders->item(folders->count() - 1);
    // The item keeps its full path as bytes under UserRole, so the path is compared and not the
    // text shown.
    EXPECT_EQ(FileName::fromBytes(last->data(Qt::UserRole).toByteArray()),
              FileName::fromText(path("sub")));
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u' ').toStdString();
}

TEST_F(FolderWatchTest, AFolderOpenedIsListedOffTheWindowsThreadThenPreviewed) {
    const QString other = path("other");
    ASSERT_TRUE(QDir().mkpath(other));
    for (int i = 0; i < 3; ++i) {
        writePicture(other + QStringLiteral("/q%1.jpg").arg(i), 30 + i, 16, "JPEG");
    }
    const FileName otherFolder = FileName::fromText(other);
    std::mutex mutex;
    std::vector<QThread*> listedOn;
    // The hook runs on whichever thread does the operation, hence the lock. Comparing the folder
    // keeps the listings of other folders out of the vector.
    platform.beforeOperation = [&](Operation operation, const FileName& where) {
        const std::lock_guard lock(mutex);
        if (operation == Operation::ListFolder && where == otherFolder) {
            listedOn.push_back(QThread::currentThread());
        }
    };
    open();
    // The line is set before the folder is opened, and the listing then selects it: q1.jpg, 30 + 1
    // = 31 pixels wide.
    window->session().setNowListIndex(1);

    ASSERT_TRUE(find<DirectoryList>(QStringLiteral("dirList"))->setPath(otherFolder));
    ASSERT_TRUE(filesListed());

    EXPECT_EQ(files()->fileName(), FileName::fromText("q1.jpg"));
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_EQ(measuring()->size(), QSize(31, 16));
    // The hook holds references to locals of this test while platform belongs to the fixture, so
    // it is removed before they go out of scope.
    platform.beforeOperation = nullptr;
    const std::lock_guard lock(mutex);
    // The folder list reads it at once (it must know the folder opens); the file list on its
    // worker.
    ASSERT_EQ(listedOn.size(), 2u);
    EXPECT_EQ(listedOn[0], QThread::currentThread());
    EXPECT_NE(listedOn[1], QThread::currentThread());
}

}  // namespace
}  // namespace zubrik
