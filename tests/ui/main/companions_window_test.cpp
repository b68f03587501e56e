// SPDX-License-Identifier: MIT
// A picture's RAW file and XMP sidecar sent with it and taken back with it, through the window.
#include <QAction>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include "tests/support/param_names.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::readFile;

struct WindowCompanionCase {
    const char* what = "";
    bool move = false;
    bool taken = false;  // a file of the picture's name is in the slot already
    // Expected in the slot, beside what was there:
    QStringList arrived{};
    QString statusEnd{};
};

std::ostream& operator<<(std::ostream& out, const WindowCompanionCase& c) { return out << c.what; }

class CompanionsWindowTest : public SortingWindowTest,
                             public ::testing::WithParamInterface<WindowCompanionCase> {
protected:
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    QLabel* statusLine() { return find<QLabel>(QStringLiteral("statusLine")); }
    QStringList inFolder(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_P(CompanionsWindowTest, TheRawAndSidecarGoWithThePictureAndComeBackWithIt) {
    const WindowCompanionCase& c = GetParam();
    writePicture(source + QStringLiteral("/f01.jpg"), 24, 16, "JPEG");
    test::writeFile(source + QStringLiteral("/f01.CR2"), "raw of f01");
    test::writeFile(source + QStringLiteral("/f01.xmp"), "sidecar of f01");
    // Another frame's picture: a RAW file of no JPEG would be a line of its own.
    writePicture(source + QStringLiteral("/f02.jpg"), 24, 16, "JPEG");
    if (c.taken) test::writeFile(target + QStringLiteral("/f01.jpg"), "there before");
    const QStringList sourceBefore = inFolder(source);
    const QStringList targetBefore = inFolder(target);
    Form1& form = open();
    chooseSlotFolder(0, target);
    settle();
    ASSERT_TRUE(
        find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
    ASSERT_TRUE(filesListed());
    if (c.move) QTest::mouseClick(find<QWidget>(QStringLiteral("Label1")), Qt::LeftButton);
    find<QAction>(QStringLiteral("M_Edit_Companions"))->trigger();
    // Keys reach the window only while it is the active one.
    window->activateWindow();
    settle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    files()->setCurrentRow(0);
    settle();
    ASSERT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
    ASSERT_TRUE(form.state().picLoaded);

    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_1);
    settle();

    QStringList expected = targetBefore + c.arrived;
    expected.sort();
    EXPECT_EQ(inFolder(target), expected);
    EXPECT_TRUE(statusLine()->text().contains(c.statusEnd)) << statusLine()->text().toStdString();
    QStringList sourceNow = sourceBefore;
    if (c.move) {
        for (const char* name : {"f01.jpg", "f01.CR2", "f01.xmp"}) sourceNow.removeAll(name);
    }
    EXPECT_EQ(inFolder(source), sourceNow);
    if (!c.move) {
        // The line's mark says in its tooltip what went with the picture.
        const int line = files()->lineOf(FileName::fromText("f01.jpg"));
        ASSERT_GE(line, 0);
        const QPoint at = files()->lineRect(line).center();
        QHelpEvent event(QEvent::ToolTip, at, files()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(files()->viewport(), &event);
        ASSERT_TRUE(QToolTip::isVisible());
        EXPECT_TRUE(QToolTip::text().endsWith(c.statusEnd)) << QToolTip::text().toStdString();
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(inFolder(target), targetBefore);
    EXPECT_EQ(inFolder(source), sourceBefore);
    EXPECT_TRUE(statusLine()->text().startsWith(QStringLiteral("元に戻しました")))
        << statusLine()->text().toStdString();
    EXPECT_TRUE(statusLine()->text().contains(c.statusEnd)) << statusLine()->text().toStdString();
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompanionsWindowTest,
    ::testing::Values(WindowCompanionCase{.what = "copy",
                                          .arrived = {"f01.CR2", "f01.jpg", "f01.xmp"},
                                          .statusEnd = " + CR2, XMP"},
                      WindowCompanionCase{.what = "move",
                                          .move = true,
                                          .arrived = {"f01.CR2", "f01.jpg", "f01.xmp"},
                                          .statusEnd = " + CR2, XMP"},
                      WindowCompanionCase{.what = "numbered copy",
                                          .taken = true,
                                          .arrived = {"f010000.CR2", "f010000.jpg", "f010000.xmp"},
                                          .statusEnd = " + CR2, XMP"}),
    [](const ::testing::TestParamInfo<WindowCompanionCase>& row) {
        return test::paramName(row.param.what);
    });

}  // namespace
}  // namespace zubrik
