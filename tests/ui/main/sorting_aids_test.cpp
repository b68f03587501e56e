// SPDX-License-Identifier: MIT
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include "tests/support/held_folder.h"
#include "tests/support/real_platform.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::readFile;

// The keys, the undo, the status line and the slot cues, through the real window.
class SortingAidsTest : public SortingWindowTest {
protected:
    void SetUp() override { SortingWindowTest::SetUp(); }

    // Numbers are padded to two digits, so makeSource(3) writes f00.jpg, f01.jpg and f02.jpg and
    // name order is also number order. Tests count on that when they take row 1 to be f01.jpg. The
    // size argument 20 + i gives each picture different dimensions, so a mixed-up file does not
    // pass for another.
    void makeSource(int count) {
        for (int i = 0; i < count; ++i) {
            writePicture(source + QStringLiteral("/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                         20 + i, 16, "JPEG");
        }
    }
    // Opens the window with slot 0 pointing at target and the file list showing source. A test
    // writes its files before calling this, because the folder is listed here. The window is
    // activated last, after the slot's folder dialog has closed, so that keys sent afterwards
    // arrive.
    Form1& openReady() {
        Form1& form = open();
        chooseSlotFolder(0, target);
        settle();
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        EXPECT_TRUE(filesListed());
        activate();
        return form;
    }
    // Keys reach the window only while it is the active one, as after the dialog closes.
    void activate() {
        // activateWindow() is merely a request to the window system, so the wait below is what
        // confirms that the window became active.
        window->activateWindow();
        settle();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    QLabel* statusLine() { return find<QLabel>(QStringLiteral("statusLine")); }
    QAction* undoAction() { return find<QAction>(QStringLiteral("M_Edit_Undo")); }
    // Counts plain files and no subfolders. Since a transfer adds one file and an undo takes one
    // away, most tests here use this number to tell how many of them took effect.
    int targetCount() const { return static_cast<int>(QDir(target).entryList(QDir::Files).size()); }
    void click(const QString& name) { QTest::mouseClick(find<QWidget>(name), Qt::LeftButton); }
    // Sends Ctrl+Z to whichever widget holds the focus, not to a fixed one. The window must be
    // active and something in it focused, otherwise focusWidget() is null.
    void undoByKey() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        settle();
    }
};

TEST_F(SortingAidsTest, EachButtonNamesItsKeyAndTheEditMenuStandsBesideTheFileMenu) {
    open();
    // Slots count from 0 and keys from 1, so the tooltip of CopyCmd(0) names key 1.
    for (int i = 0; i < kSlotCount; ++i) {
        settle();
        EXPECT_EQ(find<QPushButton>(QStringLiteral("CopyCmd(%1)").arg(i))->toolTip(),
                  QStringLiteral("キー %1").arg(i + 1));
    }
    const QList<QAction*> menus = window->menuBar()->actions();
    settle();
    // Fatal, because the lines below index the list up to 2.
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("編集(&E)"));
    EXPECT_EQ(menus[2]->text(), QStringLiteral("表示(&V)"));
    EXPECT_EQ(undoAction()->text(), QStringLiteral("元に戻す(&U)"));
    EXPECT_EQ(undoAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Nothing has been transferred yet, so there is nothing to undo.
    EXPECT_FALSE(undoAction()->isEnabled());
}

TEST_F(SortingAidsTest, TheStatusBarLiesBelowTheClientAreaWhichKeepsItsSize) {
    Form1& form = open();
    QStatusBar* bar = form.statusBar();
    settle();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(form.centralWidget()->size(), QSize(640, 479));
    // Both rectangles are in the form's coordinates. QRect::bottom() is top + height - 1: a client
    // area 479 high that starts at y = 20 has its bottom at 498, and a bar directly under it
    // starts at 499.
    EXPECT_GE(bar->geometry().top(), form.centralWidget()->geometry().bottom());
    EXPECT_GE(form.height(), form.menuBar()->height() + 479 + bar->height());
}

// Gathers the widgets that could hold the focus while the form is in use. findChildren() searches
// the whole tree, including popups and other top-level children, and the window() comparison drops
// those. isVisibleTo() asks about visibility within the form, so hidden controls drop out too. The
// order is that of the object tree, not the tab order.
std::vector<QWidget*> focusableControls(Form1& form) {
    std::vector<QWidget*> focusable;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(&form) &&
            widget->isEnabled() && widget->window() == &form) {
            focusable.push_back(widget);
        }
    }
    return focusable;
}

TEST_F(SortingAidsTest, KeysOneToFiveWorkFromEveryFocusableControl) {
    // Every control gets two presses, so 20 controls already use 40 of the 41 pictures. With more
    // controls the last line is copied again, and numbering gives each further copy a new name, so
    // the target still grows by one per press.
    makeSource(40);
    // A name the file list's type-ahead would jump to on "1".
    writePicture(source + QStringLiteral("/1.jpg"), 30, 30, "JPEG");
    Form1& form = openReady();
    const std::vector<QWidget*> focusable = focusableControls(form);
    settle();
    // Guards against a loop that passes because the helper found few or no controls.
    ASSERT_GE(focusable.size(), 20u);
    int expected = 0;
    for (QWidget* widget : focusable) {
        // The digit row and the number pad send the same key code and differ in the modifier, so
        // both are tried on each control.
        for (const Qt::KeyboardModifiers modifier : {Qt::NoModifier, Qt::KeypadModifier}) {
            widget->setFocus();
            settle();
            // A widget may hand the focus on to another one. Stopping here keeps the later checks
            // from being credited to the wrong control.
            ASSERT_EQ(QApplication::focusWidget(), widget) << widget->objectName().toStdString();
            // Read after the focus change and before the press, since a transfer moves the
            // selection.
            const int lineBefore = files()->listIndex();
            QTest::keyClick(widget, Qt::Key_1, modifier);
            settle();
            ++expected;
            settle();
            EXPECT_EQ(targetCount(), expected)
                << widget->objectName().toStdString() << " keypad " << (modifier != 0);
            settle();
            EXPECT_EQ(files()->listIndex(), std::min(lineBefore + 1, files()->listCount() - 1))
                << widget->objectName().toStdString();
        }
    }
    settle();
    EXPECT_TRUE(platform.messages.isEmpty());
}

// Makes one copy for each focusable control, then takes back one copy from each of them. The undo
// therefore has to reach back over all these transfers, not just the latest.
TEST_F(SortingAidsTest, CtrlZWorksFromEveryFocusableControl) {
    makeSource(30);
    Form1& form = openReady();
    const std::vector<QWidget*> focusable = focusableControls(form);
    settle();
    ASSERT_GE(focusable.size(), 20u);
    files()->setFocus();
    // The presses follow one another without settle() between them, as from a fast typist. The
    // count below shows that none was lost.
    for (std::size_t i = 0; i < focusable.size(); ++i) QTest::keyClick(files(), Qt::Key_1);
    settle();
    ASSERT_EQ(targetCount(), static_cast<int>(focusable.size()));
    int left = targetCount();
    for (QWidget* widget : focusable) {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
        settle();
        // The expected count drops before it is compared: with 21 copies the first undo must leave
        // 20.
        EXPECT_EQ(targetCount(), --left) << widget->objectName().toStdString();
        // Takes up the real count again, so one control that fails to undo is reported once and
        // does not make each later control fail as well.
        left = targetCount();
    }
    settle();
    EXPECT_EQ(targetCount(), 0);
    EXPECT_TRUE(platform.messages.isEmpty());
}

// Slot 0 and key 1 are covered by the other tests, so this one starts at slot 1. Each slot gets a
// folder of its own, which makes a file in the wrong place visible.
TEST_F(SortingAidsTest, EachKeyPressesItsOwnButton) {
    makeSource(6);
    openReady();
    std::vector<QString> slotFolders;
    for (int i = 1; i < kSlotCount; ++i) {
        slotFolders.push_back(path(QStringLiteral("slot%1").arg(i)));
        settle();
        ASSERT_TRUE(QDir().mkpath(slotFolders.back()));
        chooseSlotFolder(i, slotFolders.back());
    }
    // Choosing the folders went through dialogs, so the window has to be made active again before
    // keys are sent.
    activate();
    files()->setFocus();
    for (int i = 1; i < kSlotCount; ++i) {
        // The name must be read before the press, because the selection moves on once the file is
        // transferred.
        const FileName name = files()->fileName();
        // The digit key codes are consecutive: i = 1 gives Key_2, which belongs to slot 1, whose
        // folder is slotFolders[0].
        QTest::keyClick(files(), static_cast<Qt::Key>(Qt::Key_1 + i));
        settle();
        EXPECT_TRUE(test::exists(FileName::fromText(slotFolders[i - 1]).joined(name))) << i;
    }
    settle();
    // Slot 0 points at target, so an empty target shows that none of these keys also pressed the
    // first button.
    EXPECT_EQ(targetCount(), 0);
}

// A held key repeats; only its first press transfers, and the arrow keys still repeat.
TEST_F(SortingAidsTest, AHeldTransferKeyTransfersOnce) {
    makeSource(6);
    openReady();
    files()->setFocus();
    QTest::keyPress(files(), Qt::Key_1);
    settle();
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The final true marks the event as an auto-repeat, as a keyboard sends it while a key is
        // held. No release comes in between, so this counts as one long press.
        QTest::simulateEvent(files(), true, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), true);
    }
    QTest::keyRelease(files(), Qt::Key_1);
    settle();
    EXPECT_EQ(targetCount(), 1);

    const int line = files()->listIndex();
    QTest::keyPress(files(), Qt::Key_Down);
    settle();
    // The same kind of repeat for an arrow key must get through. The press moves one line and the
    // repeat another, hence line + 2 below; filtering out all repeats would give line + 1.
    QTest::simulateEvent(files(), true, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QTest::keyRelease(files(), Qt::Key_Down);
    settle();
    EXPECT_EQ(files()->listIndex(), line + 2);
}

// A held Ctrl+Z undoes one transfer, as a held digit makes one.
TEST_F(SortingAidsTest, AHeldUndoKeyUndoesOnce) {
    makeSource(6);
    openReady();
    files()->setFocus();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(files(), Qt::Key_1);
        settle();
    }
    ASSERT_EQ(targetCount(), 3);
    QTest::keyPress(files(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    for (int repeat = 0; repeat < 3; ++repeat) {
        QTest::simulateEvent(files(), true, Qt::Key_Z, Qt::ControlModifier, QString(), true);
        settle();
    }
    QTest::keyRelease(files(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(targetCount(), 2);
}

TEST_F(SortingAidsTest, KeysDoNothingWhileTheFolderDialogOrAMessageBoxIsOpen) {
    makeSource(3);
    openReady();
    // The key is tried on the focused widget, on the dialog itself as a number pad key, and on the
    // file list behind it. The last one shows that the block does not depend on where the focus
    // is.
    withDialog(1, [&](QDialog& dialog) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
        settle();
        QTest::keyClick(&dialog, Qt::Key_1, Qt::KeypadModifier);
        settle();
        QTest::keyClick(files(), Qt::Key_1);
        settle();
        dialog.reject();
    });
    settle();
    EXPECT_EQ(targetCount(), 0);

    // The real message box, modal as the program shows it.
    RealPlatform real;
    // Set once the keys have been sent. If the box never appears, the assertion in the lambda
    // leaves just the lambda, and this flag is what makes the test body notice.
    bool pressed = false;
    // Queued before the box opens, because messageBox() runs its own event loop until the box is
    // closed. The timer fires inside that loop, and its close() lets the call return.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        settle();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_1);
        settle();
        QTest::keyClick(files(), Qt::Key_1);
        settle();
        pressed = true;
        box->close();
    });
    real.messageBox(window.get(), QStringLiteral("test"));
    settle();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(targetCount(), 0);
}

TEST_F(SortingAidsTest, ArrowKeysWalkTheFileListAfterAMouseTransfer) {
    makeSource(4);
    openReady();
    click(QStringLiteral("CopyCmd(0)"));
    settle();
    ASSERT_EQ(files()->listIndex(), 1);
    // Sent to the focused widget on purpose. The mouse click was on the button, so the line moves
    // from 1 to 2 just when the transfer has given the focus back to the file list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle();
    EXPECT_EQ(files()->listIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), files());
}

// One kind of transfer and what it should leave behind. The flags combine: with taken set,
// overwrite off gives the numbered name f010000.jpg, while overwrite on keeps f01.jpg and replaces
// the file there.
struct UndoCase {
    // Also becomes the test's name, so it has to differ from case to case.
    const char* what;
    bool move;
    bool overwrite;
    bool taken;              // the name is already taken in the slot
    QString finalName;       // as the status line gives it
    QString expectedStatus;  // after the transfer
};

// WithParamInterface is added instead of using TestWithParam, because the fixture already derives
// from ::testing::Test and would otherwise have it as a base twice.
class WindowUndoTest : public SortingAidsTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(WindowUndoTest, CtrlZPutsItRightAndSelectsThePictureAgain) {
    const UndoCase& c = GetParam();
    makeSource(3);
    const QByteArray old = "the file already there";
    // Written before the window opens. Its text differs from any picture, so after the undo its
    // bytes tell whether the old file itself is back.
    if (c.taken) test::writeFile(target + QStringLiteral("/f01.jpg"), old);
    Form1& form = openReady();
    // Both options are off at the start, so one click on the label switches the option on.
    if (c.move) click(QStringLiteral("Label1"));
    if (c.overwrite) click(QStringLiteral("Label2"));
    files()->setCurrentRow(1);  // f01.jpg, previewed
    // Read before the transfer, since a move takes the file away from source.
    const QByteArray picture = readFile(source + QStringLiteral("/f01.jpg"));
    settle();
    ASSERT_TRUE(form.state().picLoaded);
    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_1);
    settle();
    const QString finalPath = target + QLatin1Char('/') + c.finalName;
    settle();
    ASSERT_EQ(readFile(finalPath), picture);
    EXPECT_EQ(statusLine()->text(), c.expectedStatus);
    // The whole line, and the path below it.
    EXPECT_EQ(statusLine()->toolTip(), c.expectedStatus + QLatin1Char('\n') + finalPath);
    EXPECT_TRUE(undoAction()->isEnabled());

    // After this the wanted picture is no longer selected, so the file name check at the end can
    // pass only if the undo itself selects f01.jpg again.
    files()->setCurrentRow(0);  // somewhere else meanwhile
    // The source folder, on a card perhaps, is not read again on the window's thread.
    const test::HeldFolder counted(platform, FileName::fromText(source), 1 << 20);
    undoByKey();
    settle();
    EXPECT_EQ(counted.readOnGuiThread(), 0);
    // There was a single transfer, so taking it back leaves nothing to undo.
    EXPECT_FALSE(undoAction()->isEnabled());
    EXPECT_EQ(readFile(source + QStringLiteral("/f01.jpg")), picture);
    // Both ways of meeting a taken name end alike. A numbered copy never touched the old f01.jpg
    // and the undo removes f010000.jpg; an overwrite put the old file in the trash and the undo
    // brings it back. Either way one file with the old bytes remains.
    if (c.taken) {
        settle();
        EXPECT_EQ(readFile(target + QStringLiteral("/f01.jpg")), old);
        EXPECT_EQ(targetCount(), 1);
    } else {
        settle();
        EXPECT_EQ(targetCount(), 0);
    }
    settle();
    EXPECT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
    EXPECT_TRUE(form.state().picLoaded);
    EXPECT_TRUE(statusLine()->text().startsWith(QStringLiteral("元に戻しました")))
        << statusLine()->text().toStdString();
    settle();
    EXPECT_TRUE(platform.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WindowUndoTest,
    ::testing::Values(
        UndoCase{"copy", false, false, false, QStringLiteral("f01.jpg"),
                 QStringLiteral("f01.jpg → target: f01.jpg コピー")},
        UndoCase{"numbered copy", false, false, true, QStringLiteral("f010000.jpg"),
                 QStringLiteral("f01.jpg → target: f010000.jpg［採番］ コピー")},
        UndoCase{"move", true, false, false, QStringLiteral("f01.jpg"),
                 QStringLiteral("f01.jpg → target: f01.jpg 移動")},
        UndoCase{
            "overwrite", false, true, true, QStringLiteral("f01.jpg"),
            QStringLiteral("f01.jpg → target: f01.jpg［上書き・元のファイルはごみ箱へ］ コピー")},
        UndoCase{
            "moving overwrite", true, true, true, QStringLiteral("f01.jpg"),
            QStringLiteral("f01.jpg → target: f01.jpg［上書き・元のファイルはごみ箱へ］ 移動")}),
    [](const ::testing::TestParamInfo<UndoCase>& param) {
        // Test names may hold only letters, digits and underscores, so "moving overwrite" becomes
        // moving_overwrite.
        std::string name = param.param.what;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

TEST_F(SortingAidsTest, AnUndoFromAnotherFolderPreviewsOnlyTheRestoredPicture) {
    // The line the window remembers holds a picture that cannot be shown: an undo that went
    // by it on the way to the restored line would say so.
    test::writeFile(source + QStringLiteral("/f00.jpg"), "not a picture");
    writePicture(source + QStringLiteral("/f01.jpg"), 20, 16, "JPEG");
    const QString other = path(QStringLiteral("other"));
    settle();
    ASSERT_TRUE(QDir().mkpath(other));
    writePicture(other + QStringLiteral("/g00.jpg"), 20, 16, "JPEG");
    Form1& form = openReady();
    click(QStringLiteral("Label1"));  // move: the remembered line stays on f00.jpg
    files()->setCurrentRow(1);
    settle();
    ASSERT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
    ASSERT_TRUE(form.state().picLoaded);
    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_1);
    settle();
    ASSERT_TRUE(QFileInfo::exists(target + QStringLiteral("/f01.jpg")));
    auto* folders = find<DirectoryList>(QStringLiteral("dirList"));
    settle();
    // The list now shows the other folder, so the undo has to change folders before it can select
    // the restored file.
    ASSERT_TRUE(folders->setPath(FileName::fromText(other)));
    ASSERT_TRUE(filesListed());
    settle();
    ASSERT_TRUE(form.state().picLoaded);
    // f00.jpg cannot be shown and may have caused messages while the test was being set up.
    // Clearing them leaves the final check with those of the undo alone.
    platform.messages.clear();

    undoByKey();
    settle();
    EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("/f01.jpg")));
    // Compared in cleaned form, so that a different spelling of the same path does not count as a
    // difference.
    EXPECT_EQ(folders->path(), FileName::fromText(QDir::cleanPath(source)));
    EXPECT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
    EXPECT_TRUE(form.state().picLoaded);
    EXPECT_EQ(platform.messages, QStringList{});
}

TEST_F(SortingAidsTest, AnOverwriteTheTrashCannotTakeGoesOnAndItsUndoSaysSo) {
    makeSource(1);
    test::writeFile(target + QStringLiteral("/f00.jpg"), "old");
    // The cue says beforehand that the old file will be lost.
    platform.failWith(Operation::CanKeepInTrash, ErrorNumber::DiskFull);
    platform.failWith(Operation::KeepInTrash, ErrorNumber::DiskFull);
    openReady();
    click(QStringLiteral("Label2"));
    settle();
    ASSERT_TRUE(find<QLabel>(QStringLiteral("forecastLine"))
                    ->text()
                    .contains(QStringLiteral("元のファイルは残らず")));
    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_1);
    settle();
    EXPECT_EQ(readFile(target + QStringLiteral("/f00.jpg")),
              readFile(source + QStringLiteral("/f00.jpg")));
    settle();
    // The folder's only picture: the line goes on to say it was the last one.
    EXPECT_TRUE(statusLine()->text().startsWith(
        QStringLiteral("f00.jpg → target: f00.jpg［上書き・元のファイルをごみ箱に入れられませんで"
                       "した（ディスクの空き容量が足りません）］ コピー")))
        << statusLine()->text().toStdString();
    settle();
    EXPECT_TRUE(platform.messages.isEmpty());

    undoByKey();
    settle();
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/f00.jpg")));
    EXPECT_TRUE(statusLine()->text().endsWith(
        QStringLiteral("（上書き前のファイルはごみ箱に入れられなかったため戻せません）")))
        << statusLine()->text().toStdString();
}

TEST_F(SortingAidsTest, AnUndoThatWouldTouchAChangedFileIsRefusedWithAMessage) {
    makeSource(2);
    openReady();
    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_1);
    settle();
    // Changes the copy behind the window's back, after the transfer and before the undo. Removing
    // it now would lose somebody's work.
    test::writeFile(target + QStringLiteral("/f00.jpg"),
                    "changed by someone, and longer than before");
    undoByKey();
    settle();
    // Fatal, because messages[0] is read below.
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].startsWith(QStringLiteral("元に戻せません")));
    EXPECT_EQ(statusLine()->text(), platform.messages[0]);
    EXPECT_EQ(readFile(target + QStringLiteral("/f00.jpg")),
              QByteArray("changed by someone, and longer than before"));
    settle();
    // A refused undo is dropped and not kept for another try. As it was the sole step, the menu
    // item goes grey.
    EXPECT_FALSE(undoAction()->isEnabled());
}

TEST_F(SortingAidsTest, TheSlotCueShowsAClashBeforeTheClick) {
    makeSource(3);
    test::writeFile(target + QStringLiteral("/f01.jpg"), "taken");
    openReady();
    const QString other = path(QStringLiteral("other"));
    settle();
    ASSERT_TRUE(QDir().mkpath(other));
    chooseSlotFolder(1, other);
    activate();
    auto* cue = find<QLabel>(QStringLiteral("CopyCue(0)"));
    auto* otherCue = find<QLabel>(QStringLiteral("CopyCue(1)"));
    auto* forecast = find<QLabel>(QStringLiteral("forecastLine"));

    settle();
    ASSERT_EQ(files()->fileName(), FileName::fromText("f00.jpg"));
    EXPECT_FALSE(cue->isVisible());  // f00.jpg is free there
    files()->setCurrentRow(1);       // f01.jpg is taken
    settle();
    EXPECT_TRUE(cue->isVisible());
    // Slot 1 points at a folder without f01.jpg, so each cue has to answer for its own slot.
    EXPECT_FALSE(otherCue->isVisible());
    EXPECT_TRUE(cue->toolTip().contains(QStringLiteral("f010000.jpg")))
        << cue->toolTip().toStdString();
    settle();
    EXPECT_TRUE(forecast->text().contains(QStringLiteral("f010000.jpg")));
    // Kept for comparison: the colour while a clash leads to numbering.
    const QColor numbering = cue->palette().color(QPalette::Window);

    click(QStringLiteral("Label2"));  // overwrite: the cue changes at once
    settle();
    EXPECT_TRUE(cue->isVisible());
    EXPECT_TRUE(cue->toolTip().contains(QStringLiteral("上書き"))) << cue->toolTip().toStdString();
    EXPECT_NE(cue->palette().color(QPalette::Window), numbering);
    // A second click switches overwriting off again, so the rest of the test runs with numbering.
    click(QStringLiteral("Label2"));

    // The slot's new folder is free of the name.
    chooseSlotFolder(0, other);
    settle();
    EXPECT_FALSE(cue->isVisible());

    // A transfer makes the name taken there: the cue follows.
    chooseSlotFolder(0, target);
    activate();
    files()->setCurrentRow(2);
    settle();
    EXPECT_FALSE(cue->isVisible());
    files()->setCurrentRow(0);
    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_2);  // f00.jpg into slot 1, the line goes on to f01.jpg
    // The transfer moved the selection to f01.jpg, which slot 1 does not hold. Its cue can appear
    // only after going back to f00.jpg, the name just copied there.
    files()->setCurrentRow(0);            // f00.jpg again
    settle();
    EXPECT_TRUE(otherCue->isVisible());
    settle();
    // The cue lies in its slot's frame, beside the button, covering no control.
    for (int i = 0; i < kSlotCount; ++i) {
        // The cue, the frame and the controls may have different parents, so their rectangles are
        // compared in the client area's coordinates.
        const QRect place = clientGeometry(find<QLabel>(QStringLiteral("CopyCue(%1)").arg(i)));
        settle();
        EXPECT_TRUE(
            clientGeometry(find<QWidget>(QStringLiteral("Frame1(%1)").arg(i))).contains(place));
        for (const char* control : {"CopyCmd", "SendCmd", "SendFname", "FolderName"}) {
            const QString name = QStringLiteral("%1(%2)").arg(QLatin1String(control)).arg(i);
            settle();
            EXPECT_FALSE(place.intersects(clientGeometry(find<QWidget>(name))))
                << name.toStdString();
        }
    }
    // The described texts are untouched.
    settle();
    EXPECT_EQ(find<QPushButton>(QStringLiteral("CopyCmd(0)"))->text(), QStringLiteral("ｺﾋﾟｰ実行"));
}

// The trash cannot keep the file an overwrite would replace (its files folder is a link planted
// elsewhere): the cue has a look of its own, apart from numbering and a kept replace.
// The trash is not watched: f05.jpg, far from f00.jpg, is not looked at ahead, so its cue is
// looked at once the trash can no longer keep anything.
TEST_F(SortingAidsTest, TheCueTellsAReplaceThatCannotKeepTheOldFile) {
    makeSource(6);
    test::writeFile(target + QStringLiteral("/f00.jpg"), "old");
    test::writeFile(target + QStringLiteral("/f05.jpg"), "old");
    openReady();
    auto* cue = find<QLabel>(QStringLiteral("CopyCue(0)"));
    settle();
    ASSERT_EQ(files()->fileName(), FileName::fromText("f00.jpg"));
    // Overwriting is still off and f00.jpg is taken, so this is the numbering colour. The click
    // below switches to overwriting while the trash still works, which gives the second colour.
    const QColor numbering = cue->palette().color(QPalette::Window);
    click(QStringLiteral("Label2"));
    settle();
    ASSERT_TRUE(cue->isVisible());
    const QColor kept = cue->palette().color(QPalette::Window);

    QTemporaryDir elsewhere;
    settle();
    ASSERT_TRUE(elsewhere.isValid() && QDir().mkpath(dataHome.filePath(QStringLiteral("Trash"))));
    // Trash/files is where the freedesktop.org trash layout puts the files themselves. The link
    // must exist before row 5 is selected, because the trash is looked at then.
    test::makeSymlink(elsewhere.path(), dataHome.filePath(QStringLiteral("Trash/files")));
    files()->setCurrentRow(5);
    settle();
    EXPECT_TRUE(cue->isVisible());
    const QColor lost = cue->palette().color(QPalette::Window);
    settle();
    EXPECT_NE(lost, kept);
    EXPECT_NE(lost, numbering);
    EXPECT_TRUE(cue->toolTip().contains(QStringLiteral("元に戻せません")))
        << cue->toolTip().toStdString();
    settle();
    // The two phrases share their beginning but neither contains the other, so the tooltip is
    // checked for the refusal and also for the absence of the promise.
    EXPECT_FALSE(cue->toolTip().contains(QStringLiteral("元に戻せます")));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("forecastLine"))
                    ->text()
                    .contains(QStringLiteral("ごみ箱が使えない")));

    // After the click the status line's tooltip says it in full.
    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_1);
    settle();
    EXPECT_TRUE(statusLine()->toolTip().contains(QStringLiteral("元に戻せません")))
        << statusLine()->toolTip().toStdString();
    settle();
    // Nothing was written through the link: the old file did not end up in the folder it points
    // to.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

}  // namespace
}  // namespace zubrik
