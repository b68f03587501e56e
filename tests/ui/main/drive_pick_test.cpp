// SPDX-License-Identifier: MIT
// Picking the volume that the drive list already shows, in the main window and in the dialog.
#include <QLineEdit>

#include "tests/support/printers.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

enum class Where { MainWindow, FolderDialog };

enum class Before {
    StartFolderUnreadable,  // the folder the window opens at cannot be listed: nothing is open
    FolderOpen,             // the start folder is open
    OpenFolderGone,         // the open folder was deleted after it was opened
};

struct PickCase {
    const char* name;
    Where where;
    Before before;
    bool opensTheVolume;  // else the open folder stays
};

void PrintTo(const PickCase& c, std::ostream* out) { *out << c.name; }

// A memory card with a picture at its root and one in DCIM, the folder the program starts in.
class DrivePickTest : public WindowTest, public testing::WithParamInterface<PickCase> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        card = path(QStringLiteral("card"));
        start = card + QStringLiteral("/DCIM");
        settle();
        ASSERT_TRUE(QDir().mkpath(start));
        writePicture(card + QStringLiteral("/on-card.jpg"), 8, 8, "JPEG");
        writePicture(start + QStringLiteral("/in-dcim.jpg"), 8, 8, "JPEG");
        platform.extraVolumes = {Volume{FileName::fromText(card), QStringLiteral("CARD")}};
        settle();
        ASSERT_TRUE(QDir::setCurrent(start));
    }

    // Opens the list and takes the line it shows, as a user does with the mouse or keys.
    static void pickTheShownLineAgain(DriveList& drives) {
        drives.showPopup();
        QTest::keyClick(drives.view(), Qt::Key_Return);
    }

    // Puts the lists into the case's state, picks the shown volume again and checks where the
    // folder list is afterwards.
    void pickAgainIn(DriveList& drives, DirectoryList& folders) {
        const PickCase& c = GetParam();
        // A staged failure stands until the lists have tried their folder, on their workers.
        settle();
        platform.clearFailures();
        const FileName cardRoot = FileName::fromText(card);
        const FileName startFolder = FileName::fromText(start);
        settle();
        ASSERT_EQ(drives.drive(), cardRoot);
        ASSERT_EQ(folders.path(),
                  c.before == Before::StartFolderUnreadable ? FileName() : startFolder);
        if (c.before == Before::OpenFolderGone) {
            settle();
            ASSERT_TRUE(QDir(start).removeRecursively());
        }
        pickTheShownLineAgain(drives);
        settle();
        EXPECT_EQ(folders.path(), c.opensTheVolume ? cardRoot : startFolder);
        EXPECT_EQ(drives.drive(), cardRoot);
    }

    QString card;
    QString start;
};

TEST_P(DrivePickTest, OpensTheShownVolumeOnlyWhenThereIsNoFolderToStayIn) {
    const PickCase& c = GetParam();
    if (c.where == Where::MainWindow) {
        if (c.before == Before::StartFolderUnreadable) {
            platform.failWith(Operation::ListFolder, ErrorNumber::PermissionDenied);
        }
        open();
        pickAgainIn(*find<DriveList>(QStringLiteral("drvList")),
                    *find<DirectoryList>(QStringLiteral("dirList")));
        ASSERT_TRUE(filesListed());
        auto* files = find<FileList>(QStringLiteral("filList"));
        settle();
        ASSERT_EQ(files->listCount(), 1);
        EXPECT_EQ(files->lineText(0),
                  c.opensTheVolume ? QStringLiteral("on-card.jpg") : QStringLiteral("in-dcim.jpg"));
    } else {
        open();
        if (c.before == Before::StartFolderUnreadable) {
            platform.failWith(Operation::ListFolder, ErrorNumber::PermissionDenied);
        }
        withDialog(0, [&](QDialog& dialog) {
            pickAgainIn(*dialog.findChild<DriveList*>(QStringLiteral("DrvList2")),
                        *dialog.findChild<DirectoryList*>(QStringLiteral("dirList2")));
            choose(dialog, {}, "CmdOk2");
        });
        settle();
        EXPECT_EQ(window->sendFname(0)->text(), c.opensTheVolume ? card : start);
        EXPECT_TRUE(window->session().destinations().hasFolder(0));
    }
    settle();
    EXPECT_TRUE(platform.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Picks, DrivePickTest,
    testing::Values(
        PickCase{"MainWindowWithNothingOpen", Where::MainWindow, Before::StartFolderUnreadable,
                 true},
        PickCase{"MainWindowWithAFolderOpen", Where::MainWindow, Before::FolderOpen, false},
        PickCase{"MainWindowWhoseFolderHasGone", Where::MainWindow, Before::OpenFolderGone, true},
        PickCase{"DialogWithNothingOpen", Where::FolderDialog, Before::StartFolderUnreadable, true},
        PickCase{"DialogWithAFolderOpen", Where::FolderDialog, Before::FolderOpen, false},
        PickCase{"DialogWhoseFolderHasGone", Where::FolderDialog, Before::OpenFolderGone, true}),
    [](const testing::TestParamInfo<PickCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zubrik
