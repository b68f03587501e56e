// SPDX-License-Identifier: MIT
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>

#include "tests/support/failing_volume.h"
#include "tests/support/gate.h"
#include "tests/support/seam.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::readFile;

// The window while its transfers and decodes run on workers, a step held by the platform's
// hook until the test lets it go.
class TransferQueueWindowTest : public SortingWindowTest {
protected:
    // The pictures f00.jpg to f03.jpg are 20 to 23 pixels wide, so the size of the preview tells
    // which of them is on screen.
    void SetUp() override {
        SortingWindowTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            writePicture(source + QStringLiteral("/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                         20 + i, 16, "JPEG");
        }
    }
    // The gate opens first, since a test that failed early may leave a worker waiting in it, and
    // the window is taken down with that worker free to finish.
    void TearDown() override {
        gate.open();
        SortingWindowTest::TearDown();
    }

    // Opened on the source with slot 1 at the target; decodingAhead off: each picture is
    // decoded only once it is selected.
    void openReady(bool decodingAhead = true) {
        open();
        test::Seam::setDecodingAhead(window->previews(), decodingAhead);
        chooseSlotFolder(0, target);
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }
    // Holds the step for the named picture of the source until the gate opens.
    void holdAt(Operation step, const QString& name) {
        const FileName held = FileName::fromText(source + QLatin1Char('/') + name);
        platform.beforeOperation = [this, step, held](Operation operation, const FileName& at) {
            if (operation == step && at == held) gate.pass();
        };
    }
    void press(Qt::Key key) { QTest::keyClick(files(), key); }
    void waitUntilShown() {
        waitFor([this] { return window->state().picLoaded; }, "the picture on screen");
    }
    FileList* files() const { return window->findChild<FileList*>(QStringLiteral("filList")); }
    QLabel* label(const char* name) const {
        return window->findChild<QLabel*>(QLatin1String(name));
    }
    // Move mode, with slot 2 on /dev/shm where the machine has it: across volumes a move
    // copies. None when there is no such volume.
    std::unique_ptr<QTemporaryDir> moveToOtherVolume() {
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("Label1")), Qt::LeftButton);
        auto card = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/zubrik-XXXXXX"));
        if (!card->isValid()) return nullptr;
        chooseSlotFolder(1, card->path());
        window->activateWindow();
        return card;
    }
    static QStringList inFolder(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static bool isEmpty(const QString& folder) { return inFolder(folder).isEmpty(); }
    static bool isEmpty(const QTemporaryDir& folder) { return isEmpty(folder.path()); }
    QStringList inTarget() const {
        return QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    test::Gate gate;
};

TEST_F(TransferQueueWindowTest, AKeyBeforeThePictureIsShownDoesNothingAndSaysSo) {
    // Nothing decoded ahead: f01.jpg is decoded only once it is selected, and held there.
    openReady(false);
    if (HasFatalFailure()) return;
    const FileName next = FileName::fromText(source + QStringLiteral("/f01.jpg"));
    platform.beforeOperation = [this, next](Operation operation, const FileName& at) {
        if (operation == Operation::LoadPicture && at == next) gate.pass();
    };
    files()->setFocus();
    press(Qt::Key_Down);
    waitFor([this] { return gate.reached(); }, "the decode of f01.jpg");
    ASSERT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
    EXPECT_FALSE(window->state().picLoaded);

    press(Qt::Key_1);
    EXPECT_TRUE(label("statusLine")->text().contains(QStringLiteral("読み込み中")))
        << label("statusLine")->text().toStdString();
    // Said where the eye is, over the preview box, with the desktop's beep.
    QLabel* notice = label("previewNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("読み込み中")));
    EXPECT_TRUE(notice->geometry().intersects(
        window->findChild<QWidget*>(QStringLiteral("Picture1"))->geometry()));
    EXPECT_EQ(platform.beeps, 1);
    // The list stays live while the picture decodes: the next one is shown at once.
    press(Qt::Key_Down);
    waitUntilShown();
    EXPECT_EQ(files()->fileName(), FileName::fromText("f02.jpg"));
    EXPECT_FALSE(notice->isVisible());  // a picture on screen: nothing more to say
    gate.open();
    settle();
    EXPECT_EQ(files()->fileName(), FileName::fromText("f02.jpg"));
    EXPECT_TRUE(inTarget().isEmpty());
    EXPECT_EQ(platform.calls(Operation::CopyFile), 0);
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(TransferQueueWindowTest, APictureDecodedAheadIsShownAtOnceAndItsFileLookedAtAfterwards) {
    openReady();
    test::Seam::waitUntilIdle(window->previews());
    const FileName next = FileName::fromText(source + QStringLiteral("/f01.jpg"));
    const int decodes = platform.calls(Operation::LoadPicture, next);
    ASSERT_EQ(decodes, 1);
    // The look at its file waits (behind a copy on a slow card, say): the picture is on screen
    // all the same.
    platform.beforeOperation = [this, next](Operation operation, const FileName& at) {
        if (operation == Operation::PictureIdentity && at == next) gate.pass();
    };
    files()->setFocus();
    press(Qt::Key_Down);
    waitUntilShown();
    EXPECT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("Image1"))->size(), QSize(21, 16));
    gate.open();
    settle();
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_EQ(platform.calls(Operation::LoadPicture, next), decodes);
}

TEST_F(TransferQueueWindowTest, APictureChangedWhileShownFromTheCacheIsShownAgainAsItIsNow) {
    openReady();
    test::Seam::waitUntilIdle(window->previews());
    const FileName next = FileName::fromText(source + QStringLiteral("/f01.jpg"));
    platform.beforeOperation = [this, next](Operation operation, const FileName& at) {
        if (operation == Operation::PictureIdentity && at == next) gate.pass();
    };
    writePicture(next.shown(), 40, 30, "JPEG");
    files()->setFocus();
    press(Qt::Key_Down);
    waitUntilShown();  // the kept picture, while its file is looked at
    gate.open();
    settle();
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("Image1"))->size(), QSize(40, 30));
    EXPECT_TRUE(window->state().picLoaded);
    // A key now sorts the picture as it is on screen.
    press(Qt::Key_1);
    settle();
    EXPECT_EQ(readFile(target + QStringLiteral("/f01.jpg")), readFile(next.shown()));
}

TEST_F(TransferQueueWindowTest, TheNextPictureIsShownWhileTheCopyRunsAndTheQueueIsOnScreen) {
    openReady();
    // Holding the copy once its source is open keeps it running for as long as the test needs, so
    // the queue line and the cue can be read without a race.
    holdAt(Operation::SourceOpened, QStringLiteral("f00.jpg"));
    files()->setFocus();
    press(Qt::Key_1);
    waitFor([this] { return gate.reached(); }, "the copy of f00.jpg");
    waitUntilShown();
    EXPECT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
    EXPECT_TRUE(label("queueLine")->isVisible());
    EXPECT_TRUE(label("queueLine")->text().startsWith(QStringLiteral("コピー中 1件")))
        << label("queueLine")->text().toStdString();
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("queueCancel"))->isVisible());

    // The cue counts the copy still queued: f00.jpg back on screen is numbered there.
    files()->setCurrentRow(0);
    waitUntilShown();
    auto* cue = window->findChild<QLabel*>(QStringLiteral("CopyCue(0)"));
    EXPECT_TRUE(cue->isVisible());
    EXPECT_TRUE(cue->toolTip().contains(QStringLiteral("f000000.jpg")))
        << cue->toolTip().toStdString();
    press(Qt::Key_1);
    gate.open();
    settle();
    // Both copies went through in turn and under different names. The list is sorted by name, and
    // the dot sorts before the digit 0, so f00.jpg comes first.
    EXPECT_EQ(inTarget(), (QStringList{QStringLiteral("f00.jpg"), QStringLiteral("f000000.jpg")}));
    EXPECT_EQ(readFile(target + QStringLiteral("/f000000.jpg")),
              readFile(source + QStringLiteral("/f00.jpg")));
    EXPECT_FALSE(label("queueLine")->isVisible());
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(TransferQueueWindowTest, EscStopsTheRunningMoveAndTheWaitingOneAndBothLinesComeBack) {
    openReady();
    const std::unique_ptr<QTemporaryDir> card = moveToOtherVolume();
    if (!card) GTEST_SKIP() << "no /dev/shm for a second volume";
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    holdAt(Operation::SourceOpened, QStringLiteral("f00.jpg"));
    files()->setFocus();
    press(Qt::Key_2);
    waitFor([this] { return gate.reached(); }, "the copy of f00.jpg");
    waitUntilShown();
    press(Qt::Key_2);  // f01.jpg waits
    // The moved lines left the list at once.
    EXPECT_EQ(files()->lineOf(FileName::fromText("f00.jpg")), -1);
    EXPECT_EQ(files()->lineOf(FileName::fromText("f01.jpg")), -1);

    // Esc comes while the first move is held and the second waits. The gate opens only afterwards,
    // so the running one goes on with the stop already asked for and must undo its part.
    QTest::keyClick(files(), Qt::Key_Escape);
    gate.open();
    settle();
    EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("/f00.jpg")));
    EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("/f01.jpg")));
    EXPECT_TRUE(isEmpty(*card));
    EXPECT_GE(files()->lineOf(FileName::fromText("f00.jpg")), 0);
    EXPECT_GE(files()->lineOf(FileName::fromText("f01.jpg")), 0);
    EXPECT_FALSE(label("queueLine")->isVisible());
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u'|').toStdString();
}

// A stop is said once and truly: the bar goes at once, the running copy's end is no failure of
// its own, and sorting goes on from the first picture not sent.
TEST_F(TransferQueueWindowTest, AStopSaysOnceHowManyWereNotSentAndGoesBackToTheFirst) {
    openReady();
    holdAt(Operation::SourceOpened, QStringLiteral("f00.jpg"));
    files()->setFocus();
    press(Qt::Key_1);
    waitFor([this] { return gate.reached(); }, "the copy of f00.jpg");
    waitUntilShown();
    press(Qt::Key_1);  // f01.jpg waits
    waitUntilShown();
    ASSERT_EQ(files()->fileName(), FileName::fromText("f02.jpg"));

    QTest::keyClick(files(), Qt::Key_Escape);
    const QString stopped = QStringLiteral("中止しました: 2件は送っていません");
    EXPECT_FALSE(label("queueLine")->isVisible());
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("queueCancel"))->isVisible());
    EXPECT_TRUE(label("statusLine")->text().startsWith(stopped))
        << label("statusLine")->text().toStdString();
    EXPECT_EQ(files()->fileName(), FileName::fromText("f00.jpg"));
    gate.open();
    settle();
    EXPECT_TRUE(label("statusLine")->text().startsWith(stopped))
        << label("statusLine")->text().toStdString();
    EXPECT_EQ(files()->fileName(), FileName::fromText("f00.jpg"));
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_EQ(window->session().nowListIndex(), 0);
    EXPECT_TRUE(inTarget().isEmpty());
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u'|').toStdString();
    // Sorting goes on there: the next key sends the first picture not sent.
    press(Qt::Key_1);
    settle();
    EXPECT_EQ(inTarget(), QStringList{QStringLiteral("f00.jpg")});
}

TEST_F(TransferQueueWindowTest, UndoTakesBackTheWaitingTransferFirst) {
    openReady();
    holdAt(Operation::SourceOpened, QStringLiteral("f00.jpg"));
    files()->setFocus();
    press(Qt::Key_1);
    waitUntilShown();
    press(Qt::Key_1);  // f01.jpg waits behind f00.jpg
    waitUntilShown();
    ASSERT_EQ(files()->fileName(), FileName::fromText("f02.jpg"));

    // Of the two transfers, f00.jpg is running and f01.jpg has not begun. Undo withdraws the later
    // one and selects its picture again, so only f00.jpg reaches the target and remains to be
    // undone.
    QTest::keyClick(files(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
    EXPECT_TRUE(label("statusLine")->text().contains(QStringLiteral("f01.jpg")))
        << label("statusLine")->text().toStdString();
    gate.open();
    settle();
    EXPECT_EQ(inTarget(), QStringList{QStringLiteral("f00.jpg")});
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("M_Edit_Undo"))->isEnabled());
}

TEST_F(TransferQueueWindowTest, ExitWithACopyRunningLeavesNoHalfFileAndKeepsTheMovedSource) {
    openReady();
    const std::unique_ptr<QTemporaryDir> card = moveToOtherVolume();
    if (!card) GTEST_SKIP() << "no /dev/shm for a second volume";
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    holdAt(Operation::SourceCopied, QStringLiteral("f00.jpg"));
    files()->setFocus();
    press(Qt::Key_2);
    waitFor([this] { return gate.reached(); }, "the copy of f00.jpg");

    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cmdExit")), Qt::LeftButton);
    // The end is called while the worker is still held, so leaving the program does not wait for
    // the copy.
    EXPECT_EQ(platform.endCalls, 1);
    gate.open();
    // The files can be checked only when the queue is idle; before that the worker may still be
    // clearing away what it had written to the card.
    waitFor([this] { return window->session().queue().idle(); }, "the stopped copy");
    EXPECT_TRUE(isEmpty(*card));
    EXPECT_EQ(readFile(source + QStringLiteral("/f00.jpg")).isEmpty(), false);
}

TEST_F(TransferQueueWindowTest, EachExitDuringACopyOntoASlowCardRemovesItsTemporaryFirst) {
    if (const QString why = test::FailingVolume::skipReason(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    // A slow card's pace: the 3 MB picture takes three seconds there.
    test::FailingVolume card({QStringLiteral("--throughput=1")});
    ASSERT_TRUE(card.isMounted()) << card.error().toStdString();
    writePicture(source + QStringLiteral("/big.bmp"), 1024, 1024, "BMP");
    openReady();
    chooseSlotFolder(1, card.path());
    const struct {
        const char* what;
        std::function<void()> exit;
    } exits[] = {
        {"Boss Coming",
         [&] {
             QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cmdExit")),
                               Qt::LeftButton);
         }},
        {"File > Exit", [&] { window->findChild<QAction*>(QStringLiteral("M_F_End"))->trigger(); }},
        {"the window closed", [&] { window->close(); }},  // last: the window is gone then
    };
    int ends = 0;
    for (const auto& c : exits) {
        SCOPED_TRACE(c.what);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        files()->setCurrentRow(files()->lineOf(FileName::fromText("big.bmp")));
        settle();
        ASSERT_EQ(files()->fileName(), FileName::fromText("big.bmp"));
        files()->setFocus();
        press(Qt::Key_2);
        waitFor(
            [&] {
                const QFileInfoList made =
                    QDir(card.backingPath())
                        .entryInfoList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
                return !made.isEmpty() && made.front().size() > 0;
            },
            "the copy of big.bmp on the card");

        c.exit();
        // Looked at the moment the program would end.
        EXPECT_EQ(platform.endCalls, ++ends);
        EXPECT_TRUE(isEmpty(card.backingPath()))
            << inFolder(card.backingPath()).join(u' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("/big.bmp")));
        waitFor([this] { return window->session().queue().idle(); }, "the stopped copy");
    }
    window.reset();  // before the card goes: it waits for the copy
}

}  // namespace
}  // namespace zubrik
