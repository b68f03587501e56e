// SPDX-License-Identifier: MIT
// The large view from the main window: opened from the menu, Space and a double-click on the
// preview, showing the selected file, and sorting from there as the window does.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>

#include "tests/support/let_go.h"
#include "tests/support/seam.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"
#include "ui/large_view/large_view.h"
#include "ui/large_view/loupe.h"

namespace zubrik {
namespace {

const QRgb kColours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200)};

class LargeViewWiringTest : public SortingWindowTest {
protected:
    void SetUp() override {
        SortingWindowTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(kColours[i]);
            ASSERT_TRUE(image.save(source + QStringLiteral("/f%1.jpg").arg(i), "JPEG", 95));
        }
    }

    // The window open on the source with its first picture previewed, slot 0 to the target.
    void openOnFirst() {
        open();
        chooseSlotFolder(0, target);
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        files()->setSelected(0, true);
        window->filList_Click();
        settle();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The view open and the active window, as after the user opened it: its keys are its own.
    void openView() {
        window->openLargeView();
        ASSERT_NE(view(), nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == view(); }, 5000));
    }

    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    PictureBox* preview() { return find<PictureBox>(QStringLiteral("Picture1")); }
    LargeView* view() { return window->largeViewWindow(); }
    FileName sourceFile(int i) const {
        return FileName::fromText(source + QStringLiteral("/f%1.jpg").arg(i));
    }

    // Waits for the view's decodes, then gives the colour in its middle.
    QRgb shownColour() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !view()->isDecoding(); }, 20000));
        QCoreApplication::processEvents();
        const QImage& shown = view()->fittedPicture();
        if (shown.isNull()) return 0;
        return shown.pixel(shown.width() / 2, shown.height() / 2);
    }

    static bool near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
               std::abs(qBlue(a) - qBlue(b)) < 12;
    }

    void doubleClickPreview() {
        const QPointF at(20, 20);
        QMouseEvent event(QEvent::MouseButtonDblClick, at, preview()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(preview(), &event);
    }

    int targetCount() const { return int(QDir(target).entryList(QDir::Files).size()); }
};

TEST_F(LargeViewWiringTest, TheViewMenuOffersTheLargeViewOnSpace) {
    open();
    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[2]->text(), QStringLiteral("表示(&V)"));
    auto* action = find<QAction>(QStringLiteral("M_View_Large"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("拡大表示"));
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_Space));
}

TEST_F(LargeViewWiringTest, SpaceInTheFileListOpensTheViewOnTheSelectedFile) {
    openOnFirst();
    EXPECT_EQ(view(), nullptr);
    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_Space);
    settle();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());
    EXPECT_EQ(view()->file(), sourceFile(0));
    EXPECT_TRUE(near(shownColour(), kColours[0]));
    // Maximised on the window's screen.
    EXPECT_EQ(view()->screen(), window->screen());
    EXPECT_TRUE(view()->isMaximized());
}

TEST_F(LargeViewWiringTest, ADoubleClickOnThePreviewOpensTheView) {
    openOnFirst();
    files()->setSelected(1, true);
    window->filList_Click();
    settle();
    doubleClickPreview();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());
    EXPECT_EQ(view()->file(), sourceFile(1));
    EXPECT_TRUE(near(shownColour(), kColours[1]));
}

TEST_F(LargeViewWiringTest, UpAndDownInTheViewWalkTheListAndTheViewFollows) {
    openOnFirst();
    openView();
    QTest::keyClick(view(), Qt::Key_Down);
    settle();
    EXPECT_EQ(files()->listIndex(), 1);
    EXPECT_EQ(view()->file(), sourceFile(1));
    EXPECT_TRUE(near(shownColour(), kColours[1]));
    QTest::keyClick(view(), Qt::Key_Down);
    settle();
    QTest::keyClick(view(), Qt::Key_Down);  // the last line stays the last
    EXPECT_EQ(files()->listIndex(), 2);
    settle();
    QTest::keyClick(view(), Qt::Key_Up);
    settle();
    EXPECT_EQ(files()->listIndex(), 1);
    EXPECT_TRUE(near(shownColour(), kColours[1]));
    // The main window's preview went along.
    EXPECT_TRUE(window->state().picLoaded);
}

TEST_F(LargeViewWiringTest, TheNextPictureIsDecodedAheadForTheViewAndShownWithoutADecode) {
    openOnFirst();
    openView();
    for (int line = 1; line <= 2; ++line) {
        SCOPED_TRACE(line);
        // Both the preview's and the view's decodes ahead done.
        settle();
        test::Seam::waitUntilIdle(window->previews());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view()->isDecoding(); }, 20000));
        const int decodes = platform.calls(Operation::LoadPicture, sourceFile(line));
        ASSERT_GE(decodes, 2) << "the preview's and the view's";
        QTest::keyClick(view(), Qt::Key_Down);
        settle();
        EXPECT_EQ(view()->file(), sourceFile(line));
        EXPECT_TRUE(near(shownColour(), kColours[line]));
        // Nor is the picture shown decoded ahead again, on the last line.
        EXPECT_EQ(platform.calls(Operation::LoadPicture, sourceFile(line)), decodes);
    }
}

TEST_F(LargeViewWiringTest, WhileTheViewsOwnDecodeIsHeldItShowsTheSelectedFilesPreview) {
    openOnFirst();
    // The preview's decodes ahead done; from here every decode of the next file waits.
    test::Seam::waitUntilIdle(window->previews());
    settle();
    test::Gate gate;
    const FileName next = sourceFile(1);
    platform.beforeOperation = [&](Operation operation, const FileName& path) {
        if (operation == Operation::LoadPicture && path == next) gate.pass();
    };
    // Let go however the test ends, or the worker would hold the view's end.
    const test::LetGo letGo(gate, platform);
    openView();
    QTest::keyClick(view(), Qt::Key_Down);
    settle();
    EXPECT_EQ(view()->file(), next);
    // The preview, enlarged, until the view's own picture comes.
    EXPECT_FALSE(view()->isSharp());
    const QImage& standIn = view()->fittedPicture();
    EXPECT_TRUE(
        near(standIn.isNull() ? 0 : standIn.pixel(standIn.width() / 2, standIn.height() / 2),
             kColours[1]));
    EXPECT_EQ(view()->naturalSize(), QSize(300, 200));
    gate.open();
    EXPECT_TRUE(near(shownColour(), kColours[1]));
    EXPECT_TRUE(view()->isSharp());
    platform.beforeOperation = nullptr;
}

TEST_F(LargeViewWiringTest, TheNumberKeysAndCtrlZInTheViewTransferAndUndo) {
    openOnFirst();
    openView();
    QTest::keyClick(view(), Qt::Key_1);
    settle();
    EXPECT_EQ(targetCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/f0.jpg")));
    // Copying moves on to the next line, and the view with it.
    EXPECT_EQ(files()->listIndex(), 1);
    EXPECT_EQ(view()->file(), sourceFile(1));
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(targetCount(), 0);
    EXPECT_TRUE(view()->isVisible());
}

// The caption names the picture on screen; the transfer's result, of the picture before it,
// stands apart and says it is the last transfer's.
TEST_F(LargeViewWiringTest, ThePicturesNameAndTheLastTransfersResultStandApart) {
    openOnFirst();
    openView();
    QTest::keyClick(view(), Qt::Key_1);
    settle();
    ASSERT_EQ(view()->file(), sourceFile(1));
    auto* name = view()->findChild<QLabel*>(QStringLiteral("LargeViewStatus"));
    auto* last = view()->findChild<QLabel*>(QStringLiteral("LargeViewLastTransfer"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("f1.jpg"));
    EXPECT_TRUE(last->isVisible());
    EXPECT_TRUE(last->text().startsWith(QStringLiteral("前回の転送: ")))
        << last->text().toStdString();
    EXPECT_TRUE(last->text().contains(QStringLiteral("f0.jpg"))) << last->text().toStdString();
    EXPECT_FALSE(name->geometry().intersects(last->geometry()));
}

TEST_F(LargeViewWiringTest, ClosingTheViewGivesTheFocusBackToTheFileList) {
    openOnFirst();
    openView();
    QTest::keyClick(view(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view()->isVisible());
    EXPECT_EQ(window->focusWidget(), files());
    // Opened again it shows the file selected now.
    files()->setSelected(2, true);
    window->filList_Click();
    settle();
    window->openLargeView();
    settle();
    EXPECT_EQ(view()->file(), sourceFile(2));
    EXPECT_TRUE(near(shownColour(), kColours[2]));
}

TEST_F(LargeViewWiringTest, HoldingTheButtonOnThePreviewShowsTheLoupeOfThePreviewedFile) {
    openOnFirst();
    files()->setSelected(2, true);
    window->filList_Click();
    settle();
    const QPointF at(30, 30);
    QMouseEvent press(QEvent::MouseButtonPress, at, preview()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(preview(), &press);
    const Loupe* loupe = preview()->loupe();
    ASSERT_NE(loupe, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([loupe] { return !loupe->isDecoding(); }, 20000));
    QCoreApplication::processEvents();
    ASSERT_FALSE(loupe->part().isNull());
    // The natural picture is 300 x 200: the loupe's part is cut at its edges.
    EXPECT_TRUE(QRect(0, 0, 300, 200).contains(loupe->partRect()));
    const QImage& part = loupe->part();
    EXPECT_TRUE(near(part.pixel(part.width() / 2, part.height() / 2), kColours[2]));
    QMouseEvent release(QEvent::MouseButtonRelease, at, preview()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(preview(), &release);
    EXPECT_EQ(preview()->loupe(), nullptr);
}

}  // namespace
}  // namespace zubrik
