// SPDX-License-Identifier: MIT
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "tests/ui/window_fixture.h"
#include "ui/check_value.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"

namespace zubrik {
namespace {

using StartupTest = WindowTest;

// Builds the object name of a control that exists once per slot: slotName("CopyCmd", 2) gives
// CopyCmd(2).
QString slotName(const char* control, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(control)).arg(i);
}

TEST_F(StartupTest, CaptionsAndTextsAreTheCopyModeOnes) {
    Form1& form = open();
    settle();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zubrik Ver.0.1"));
    EXPECT_FALSE(form.windowIcon().isNull());

    struct Caption {
        QString control;
        QString text;
    };
    std::vector<Caption> captions{
        {QStringLiteral("Frame2"), QStringLiteral("コピー元")},
        {QStringLiteral("Label1"), QStringLiteral("移動して､ｺﾋﾟｰ元を削除")},
        {QStringLiteral("Label2"), QStringLiteral("同一ﾌｧｲﾙ名で自動採番しない（上書きする）")},
        {QStringLiteral("cmdExit"), QStringLiteral("Boss Coming")},
        {QStringLiteral("Check1"), QStringLiteral("Check1")},
        {QStringLiteral("Check2"), QStringLiteral("Check2")},
    };
    for (int i = 0; i < kSlotCount; ++i) {
        // Slots count from 0 but their titles from 1, so Frame1(0) is headed コピー先(1).
        captions.push_back({slotName("Frame1", i), QStringLiteral("コピー先(%1)").arg(i + 1)});
        captions.push_back({slotName("CopyCmd", i), QStringLiteral("ｺﾋﾟｰ実行")});
        captions.push_back({slotName("SendCmd", i), QStringLiteral("選択")});
        captions.push_back({slotName("SendFname", i), QStringLiteral("select none")});
        captions.push_back({slotName("FolderName", i), QStringLiteral("FolderName")});
    }
    for (const Caption& expected : captions) {
        QWidget* control = find<QWidget>(expected.control);
        settle();
        ASSERT_NE(control, nullptr);
        QString shown;
        // Each kind of widget keeps its text under another property. QAbstractButton covers push
        // buttons and check boxes alike. A control of some other class leaves the text empty and
        // so fails the comparison.
        if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            shown = frame->title();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            shown = button->text();
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            shown = label->text();
        } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
            shown = box->text();
        }
        settle();
        EXPECT_EQ(shown, expected.text) << expected.control.toStdString();
    }

    auto* menu = find<QMenu>(QStringLiteral("M_F"));
    settle();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("ファイル(&F)"));
    auto* exitItem = find<QAction>(QStringLiteral("M_F_End"));
    settle();
    ASSERT_NE(exitItem, nullptr);
    EXPECT_EQ(exitItem->text(), QStringLiteral("終了(&X)"));
}

TEST_F(StartupTest, StartsWithItsLimitsInCopyModeNumberingAndEverySlotEmpty) {
    Form1& form = open();
    // A reference into the form, so the checks below read its current state and not a copy.
    const MainWindowState& state = form.state();
    settle();
    EXPECT_EQ(state.maxHeight, 361);
    EXPECT_EQ(state.maxWidth, 273);
    EXPECT_FALSE(state.picLoaded);
    EXPECT_EQ(form.session().numbering().digits, 4);
    EXPECT_EQ(form.session().numbering().dot, ".");
    EXPECT_EQ(form.session().nowListIndex(), 0);
    EXPECT_FALSE(form.session().move());
    EXPECT_FALSE(form.session().overwrite());
    EXPECT_EQ(checkValue(*find<QCheckBox>(QStringLiteral("Check1"))), 0);
    EXPECT_EQ(checkValue(*find<QCheckBox>(QStringLiteral("Check2"))), 0);

    for (int i = 0; i < kSlotCount; ++i) {
        for (const char* name : {"SendFname", "FolderName"}) {
            auto* box = find<QLineEdit>(slotName(name, i));
            settle();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isReadOnly());
            EXPECT_TRUE(box->font().italic());
            EXPECT_FALSE(box->font().bold());
            EXPECT_EQ(box->font().pointSize(), 9);
            // This is the family asked for, not the one the system may put in its place, so the
            // test passes without the font installed. value(0) gives an empty string if the list
            // is empty, where an index would be out of range.
            EXPECT_EQ(box->font().families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
            // The boxes cannot be edited but still take the focus, and the tab order test expects
            // to stop at them.
            EXPECT_NE(box->focusPolicy(), Qt::NoFocus);
        }
        auto* folderName = find<QLineEdit>(slotName("FolderName", i));
        settle();
        EXPECT_EQ(folderName->palette().color(QPalette::Text), QColor(Qt::yellow));
        EXPECT_EQ(folderName->palette().color(QPalette::Base), QColor(Qt::black));
        EXPECT_FALSE(form.session().destinations().hasFolder(i));
    }

    const QFont boss = find<QPushButton>(QStringLiteral("cmdExit"))->font();
    settle();
    EXPECT_EQ(boss.families().value(0), QStringLiteral("Times New Roman"));
    EXPECT_EQ(boss.pointSize(), 18);
    EXPECT_TRUE(boss.bold());
    EXPECT_TRUE(boss.italic());

    auto* preview = find<PictureBox>(QStringLiteral("Picture1"));
    settle();
    EXPECT_TRUE(preview->picture().isNull());
    EXPECT_TRUE(preview->hasBorder());
    EXPECT_FALSE(preview->isEnabled());
    auto* measuring = find<PictureBox>(QStringLiteral("Image1"));
    settle();
    EXPECT_FALSE(measuring->isVisible());
    EXPECT_FALSE(measuring->isEnabled());
    // Goes through all push buttons of the form, so one added later is covered too. With both
    // flags off, Enter is not passed on to a button as the default one.
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        settle();
        EXPECT_FALSE(button->isDefault() || button->autoDefault())
            << button->objectName().toStdString();
    }
}

TEST_F(StartupTest, NothingIsSelectedOrPreviewedAtStart) {
    // Written before the window opens, because the file list reads the start folder while opening.
    writePicture(path(QStringLiteral("a.jpg")), 20, 20, "JPEG");
    open();
    auto* files = find<FileList>(QStringLiteral("filList"));
    settle();
    EXPECT_EQ(files->path(), FileName::fromText(root.path()));
    EXPECT_EQ(files->listCount(), 1);
    // -1 means that no line is selected, although the list holds a file.
    EXPECT_EQ(files->listIndex(), -1);
    // Counting the calls also catches a preview that was tried and failed, which an empty picture
    // box would not show.
    EXPECT_EQ(platform.calls(Operation::LoadPicture), 0);
}

TEST_F(StartupTest, ControlsLieWhereTheLayoutPutsThem) {
    Form1& form = open();
    settle();
    EXPECT_EQ(form.centralWidget()->size(), QSize(640, 479));
    struct Place {
        QString control;
        QRect geometry;
    };
    // Rectangles are x, y, width, height in client area coordinates, including those of controls
    // that sit inside a frame.
    std::vector<Place> places{
        {QStringLiteral("dirList"), {8, 64, 121, 202}},
        {QStringLiteral("drvList"), {8, 32, 121, 20}},
        {QStringLiteral("filList"), {8, 280, 121, 186}},
        {QStringLiteral("Frame2"), {0, 16, 137, 457}},
        {QStringLiteral("Check1"), {144, 8, 17, 17}},
        {QStringLiteral("Label1"), {160, 8, 129, 25}},
        {QStringLiteral("Check2"), {312, 8, 17, 17}},
        {QStringLiteral("Label2"), {328, 8, 289, 25}},
        {QStringLiteral("cmdExit"), {144, 392, 273, 73}},
        {QStringLiteral("Picture1"), {144, 32, 273, 353}},
        {QStringLiteral("Image1"), {208, 192, 57, 49}},
    };
    for (int i = 0; i < kSlotCount; ++i) {
        // Slots repeat every 88 pixels. For i = 2 the shift is 176, so Frame1(2) starts at y = 32
        // + 176 = 208. A frame is 81 high, which leaves 7 pixels before the next.
        const int dy = 88 * i;
        places.push_back({slotName("CopyCmd", i), {584, 48 + dy, 41, 57}});
        places.push_back({slotName("SendCmd", i), {432, 48 + dy, 57, 25}});
        places.push_back({slotName("SendFname", i), {432, 80 + dy, 145, 25}});
        places.push_back({slotName("Frame1", i), {424, 32 + dy, 209, 81}});
        places.push_back({slotName("FolderName", i), {496, 48 + dy, 81, 25}});
    }
    for (const Place& expected : places) {
        QWidget* control = find<QWidget>(expected.control);
        settle();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(clientGeometry(control), expected.geometry) << expected.control.toStdString();
    }
    // The file list and slot 0's name box sit inside their frames.
    settle();
    // The positions above are the same whoever the parent is, so the nesting needs a check of its
    // own.
    EXPECT_EQ(find<QWidget>(QStringLiteral("filList"))->parentWidget()->objectName(),
              QStringLiteral("Frame2"));
    settle();
    EXPECT_EQ(find<QWidget>(QStringLiteral("FolderName(0)"))->parentWidget()->objectName(),
              QStringLiteral("Frame1(0)"));
}

TEST_F(StartupTest, TabRunsRoundTheControlsInOrder) {
    Form1& form = open();
    // Without an active window there is no focus widget, and the Tab presses below would have no
    // receiver.
    QApplication::setActiveWindow(&form);
    settle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("dirList"));

    // The focus starts on dirList, so the list begins with the control after it and ends with
    // dirList, which closes the circle.
    QStringList expected{QStringLiteral("Check1"), QStringLiteral("drvList")};
    for (int i = 0; i < kSlotCount; ++i) {
        expected << slotName("CopyCmd", i) << slotName("SendCmd", i) << slotName("SendFname", i);
    }
    expected << QStringLiteral("cmdExit") << QStringLiteral("filList");
    // The folder name boxes come after the file list, in a run of their own, and not beside the
    // other controls of their slot.
    for (int i = 0; i < kSlotCount; ++i) {
        expected << slotName("FolderName", i);
    }
    expected << QStringLiteral("Check2") << QStringLiteral("dirList");

    QStringList visited;
    // One press per expected stop, 4 * kSlotCount + 6 in all. The names are compared as a whole
    // afterwards, so a failure shows the complete order.
    for (int step = 0; step < expected.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        visited << QApplication::focusWidget()->objectName();
    }
    settle();
    EXPECT_EQ(visited, expected);
}

TEST_F(StartupTest, EveryExitCommandEndsTheProgramAtOnce) {
    Form1& form = open();
    // The test platform counts the request to end instead of ending the process, so the three ways
    // out can be tried in one window. Closing comes last, because it hides the window that the
    // other two need.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdExit")), Qt::LeftButton);
    settle();
    EXPECT_EQ(platform.endCalls, 1);
    find<QAction>(QStringLiteral("M_F_End"))->trigger();
    settle();
    EXPECT_EQ(platform.endCalls, 2);
    form.close();
    settle();
    EXPECT_EQ(platform.endCalls, 3);
    // No exit command asks for confirmation.
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(StartupTest, CheckValueOneMeansChecked) {
    QCheckBox box;
    struct Case {
        int value;
        Qt::CheckState state;
    };
    // Qt numbers these states differently: PartiallyChecked is 1 and Checked is 2. A plain cast
    // would therefore swap the last two cases, and the test pins the translation in both
    // directions.
    for (const Case& c :
         {Case{0, Qt::Unchecked}, Case{1, Qt::Checked}, Case{2, Qt::PartiallyChecked}}) {
        setCheckValue(box, c.value);
        settle();
        EXPECT_EQ(box.checkState(), c.state) << c.value;
        EXPECT_EQ(checkValue(box), c.value);
    }
}

}  // namespace
}  // namespace zubrik
