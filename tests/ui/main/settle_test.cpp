// SPDX-License-Identifier: MIT
// The window is settled once each of its rooms is idle, and says so once the last of them
// became idle: whichever room still works, it is not settled and says nothing.
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

#include "tests/support/gate.h"
#include "tests/support/seam.h"
#include "tests/support/test_files.h"
#include "tests/support/until_idle.h"
#include "tests/support/wait_until.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

class SettleTest : public SortingWindowTest {
protected:
    void SetUp() override {
        SortingWindowTest::SetUp();
        for (int i = 0; i < 3; ++i) writePicture(picture(i).shown(), 20 + i, 16, "JPEG");
        other = path(QStringLiteral("other"));
        ASSERT_TRUE(QDir().mkpath(other));
    }
    void TearDown() override {
        if (gate) gate->open();
        platform.beforeOperation = nullptr;
        SortingWindowTest::TearDown();
    }

    FileName picture(int number) const {
        return FileName::fromText(source + QStringLiteral("/f%1.jpg").arg(number));
    }
    FileList* files() const { return window->findChild<FileList*>(QStringLiteral("filList")); }

    // Holds the operation on a worker (on the path, if one is given) until the gate opens.
    void holdAt(Operation held, const FileName& at) {
        gate = std::make_unique<test::Gate>();
        QThread* const gui = QThread::currentThread();
        platform.beforeOperation = [held, at, gui, open = gate.get()](Operation operation,
                                                                      const FileName& path) {
            if (operation == held && (at.isEmpty() || path == at) &&
                QThread::currentThread() != gui) {
                open->pass();
            }
        };
    }

    // Runs the act with the operation held: the window is not settled and says nothing until
    // the gate opens, and then says it is, and is.
    void expectSettledOnlyOnceLetGo(Operation held, const FileName& at,
                                    const std::function<void()>& act) {
        settle();
        test::Seam::waitUntilIdle(window->previews());
        int told = 0;
        bool settledWhenTold = true;
        const QMetaObject::Connection counted =
            QObject::connect(&window->rooms(), &AllIdle::becameIdle, [&] {
                ++told;
                settledWhenTold = settledWhenTold && window->settled();
            });
        holdAt(held, at);
        act();
        ASSERT_TRUE(test::waitUntil([this] { return gate->reached(); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->settled());
        EXPECT_EQ(told, 0);

        gate->open();
        EXPECT_TRUE(test::untilIdle(window->rooms()));
        platform.beforeOperation = nullptr;
        QObject::disconnect(counted);
        EXPECT_GE(told, 1);
        EXPECT_TRUE(settledWhenTold);
        EXPECT_TRUE(window->settled());
    }

    QString other;
    std::unique_ptr<test::Gate> gate;
};

TEST_F(SettleTest, TheWindowIsSettledOnlyOnceEachOfItsRoomsIs) {
    struct Case {
        const char* what;
        Operation held;
        std::function<FileName()> at;  // empty: the operation on any path
        std::function<void()> act;
    };
    const auto anywhere = [] { return FileName(); };
    // In this order, each on the window as the one before left it.
    const std::vector<Case> cases{
        {"the picture asked for", Operation::PictureIdentity, [this] { return picture(1); },
         [this] { QTest::keyClick(files(), Qt::Key_Down); }},
        {"a transfer", Operation::SourceOpened, anywhere,
         [this] {
             QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CopyCmd(0)")),
                               Qt::LeftButton);
         }},
        {"a slot folder's names", Operation::NamesIn, [this] { return FileName::fromText(other); },
         [this] { window->session().destinations().setFolder(1, FileName::fromText(other)); }},
        {"the file list's reading", Operation::ListFolder,
         [this] { return FileName::fromText(source); },
         [this] { files()->reread(Listing::InBackground); }},
        {"the drive list's reading", Operation::MountedVolumes, anywhere,
         [this] { window->findChild<DriveList*>(QStringLiteral("drvList"))->refreshVolumes(); }},
        {"a slot set saved", Operation::WriteWholeFile, anywhere,
         [this] { window->saveSlotSet(FileName::fromText(path(QStringLiteral("day.slots")))); }},
        {"the folder list's reading", Operation::ListFolder,
         [this] { return FileName::fromText(other); },
         [this] {
             window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                 ->open(FileName::fromText(other));
         }},
    };
    open();
    chooseSlotFolder(0, target);
    ASSERT_TRUE(
        find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
    settle();
    ASSERT_EQ(files()->listIndex(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectSettledOnlyOnceLetGo(c.held, c.at(), c.act);
    }
    EXPECT_TRUE(platform.messages.isEmpty());
}

// A result's message box runs the event loop: while it is open the window has not settled (the
// result is told within the transfer queue's hand-back, which the session counts).
TEST_F(SettleTest, TheWindowIsNotSettledWhileAResultIsBeingTold) {
    open();
    chooseSlotFolder(0, target);
    ASSERT_TRUE(
        find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
    settle();
    platform.failWith(Operation::CopyFile, ErrorNumber::DiskFull);
    int told = 0;
    std::vector<bool> settledInBox;
    const QMetaObject::Connection counted =
        QObject::connect(&window->rooms(), &AllIdle::becameIdle, [&] { ++told; });
    platform.whileMessageOpen = [&] {
        QCoreApplication::processEvents();
        settledInBox.push_back(window->settled());
        settledInBox.push_back(told > 0);
    };
    QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
    EXPECT_TRUE(test::untilIdle(window->rooms()));
    platform.whileMessageOpen = nullptr;
    QObject::disconnect(counted);
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_EQ(settledInBox, (std::vector<bool>{false, false}));
    EXPECT_GE(told, 1);
}

// While the folder dialog is open, what its lists read counts as well.
TEST_F(SettleTest, TheFolderDialogsReadingsCountWhileItIsOpen) {
    open();
    settle();
    withDialog(0, [&](QDialog& dialog) {
        auto* list = dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"));
        ASSERT_NE(list, nullptr);
        expectSettledOnlyOnceLetGo(Operation::ListFolder, FileName::fromText(other),
                                   [&] { list->open(FileName::fromText(other)); });
        dialog.reject();
    });
    settle();
    EXPECT_TRUE(window->settled());
}

}  // namespace
}  // namespace zubrik
