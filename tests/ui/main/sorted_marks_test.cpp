// SPDX-License-Identifier: MIT
#include <QAction>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

// The marks of what was sorted this run, through the real window in copy mode.
class SortedMarksTest : public SortingWindowTest {
protected:
    // The folders and pictures are made before the window opens, and the slots are set before the
    // list goes to the source. The tests can then count on slot 0 leading to "one", slot 1 to
    // "two", and rows 0 to 2 being f00.jpg to f02.jpg.
    void SetUp() override {
        SortingWindowTest::SetUp();
        for (const char* slot : {"one", "two"}) ASSERT_TRUE(QDir().mkpath(path(slot)));
        for (int i = 0; i < 3; ++i) {
            // The number is padded to two digits, so 1 gives f01.jpg. The widths 20, 21 and 22
            // make the pictures differ.
            writePicture(source + QStringLiteral("/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                         20 + i, 16, "JPEG");
        }
        open();
        chooseSlotFolder(0, path(QStringLiteral("one")));
        chooseSlotFolder(1, path(QStringLiteral("two")));
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        settle();
    }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    QLabel* label(const QString& name) { return find<QLabel>(name); }
    void select(int line) {
        files()->setCurrentRow(line);
        settle();
    }
    // Calls the click handler directly and acts on the current line, so tests select a line first
    // or rely on the first one after SetUp.
    void send(int slot) {
        window->CopyCmd_Click(slot);
        settle();
    }
};

TEST_F(SortedMarksTest, EachLineShowsTheSlotsItWentToAndUndoTakesTheMarkAway) {
    const FileName first = FileName::fromText("f00.jpg");
    send(0);
    select(0);
    send(1);
    EXPECT_EQ(files()->sentMark(first), QStringLiteral("→1 2"));
    EXPECT_EQ(files()->lineText(0), QStringLiteral("f00.jpg"));  // the text is the name
    EXPECT_TRUE(files()->sentMark(FileName::fromText("f01.jpg")).isEmpty());
    EXPECT_TRUE(label(QStringLiteral("SentCount(0)"))->isVisible());
    EXPECT_EQ(label(QStringLiteral("SentCount(0)"))->text(), QStringLiteral("1件"));
    EXPECT_EQ(label(QStringLiteral("SentCount(1)"))->text(), QStringLiteral("1件"));
    EXPECT_FALSE(label(QStringLiteral("SentCount(2)"))->isVisible());
    // Drawn by the list at the line's right end, where an unmarked line shows nothing.
    files()->clearSelection();
    const QImage list = files()->viewport()->grab().toImage();
    const auto rightEnd = [&](int row) {
        const QRect line = files()->lineRect(row);
        return list.copy(QRect(line.right() - 24, line.top(), 24, line.height()));
    };
    EXPECT_NE(rightEnd(0), rightEnd(1));
    EXPECT_EQ(rightEnd(1), rightEnd(2));

    window->M_Edit_Undo_Click();
    settle();
    EXPECT_EQ(files()->sentMark(first), QStringLiteral("→1"));
    EXPECT_FALSE(label(QStringLiteral("SentCount(1)"))->isVisible());
    window->M_Edit_Undo_Click();
    settle();
    EXPECT_TRUE(files()->sentMark(first).isEmpty());
    EXPECT_FALSE(label(QStringLiteral("SentCount(0)"))->isVisible());
}

// The tooltip the list shows over a line, as a pause of the pointer there asks for it.
QString toolTipOver(FileList& list, int line) {
    const QPoint at = list.lineRect(line).center();
    QHelpEvent event(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list.viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A mark says only the slots' numbers: its tooltip names the folders the picture went to, the
// one it went to even when the slot has another folder since.
TEST_F(SortedMarksTest, AMarksTooltipNamesTheFoldersItsPictureWentTo) {
    send(0);
    select(0);
    send(1);
    const QString one = path(QStringLiteral("one"));
    const QString two = path(QStringLiteral("two"));
    // First, while no tooltip is up: one going stays a moment.
    EXPECT_TRUE(toolTipOver(*files(), 1).isEmpty()) << "f01.jpg went nowhere";
    EXPECT_EQ(toolTipOver(*files(), 0), QStringLiteral("1: one（%1）\n2: two（%2）").arg(one, two));

    const QString three = path(QStringLiteral("three"));
    ASSERT_TRUE(QDir().mkpath(three));
    window->session().destinations().setFolder(0, FileName::fromText(three));
    settle();
    EXPECT_EQ(toolTipOver(*files(), 0), QStringLiteral("1: one（%1）\n2: two（%2）").arg(one, two));
}

// However long a name, its line keeps the mark whole at the list's right edge; the name gives
// way. The long name is the first line, the one all lines take their size from.
TEST_F(SortedMarksTest, ALongNameIsCutShortAndItsMarkKeptWhole) {
    const QString name = QStringLiteral("a-long").repeated(20) + QStringLiteral(".jpg");
    writePicture(source + QLatin1Char('/') + name, 20, 16, "JPEG");
    files()->reread();
    settle();
    const int line = files()->lineOf(FileName::fromText(name));
    ASSERT_EQ(line, 0);
    select(line);
    send(0);
    files()->clearSelection();
    settle();
    ASSERT_EQ(files()->sentMark(FileName::fromText(name)), QStringLiteral("→1"));
    // The mark's ink where a short name's mark is: the same pixels at the line's right end.
    select(files()->lineOf(FileName::fromText("f00.jpg")));
    send(0);
    files()->clearSelection();
    settle();
    const QImage list = files()->viewport()->grab().toImage();
    // The right end of a line as far as the list shows it.
    const auto rightEnd = [&](int row) {
        const QRect at = files()->lineRect(row);
        const int right = std::min(at.right(), list.width() - 1);
        return list.copy(QRect(right - 24, at.top(), 24, at.height()));
    };
    const QImage end = rightEnd(line);
    int markInk = 0;  // the mark's green
    for (int y = 0; y < end.height(); ++y) {
        for (int x = 0; x < end.width(); ++x) {
            const QColor c = end.pixelColor(x, y);
            markInk += c.green() > c.red() + 40 && c.green() > c.blue() + 40 ? 1 : 0;
        }
    }
    EXPECT_GT(markInk, 0) << "the mark is out of sight";
    EXPECT_EQ(end, rightEnd(files()->lineOf(FileName::fromText("f00.jpg"))));
    EXPECT_FALSE(files()->horizontalScrollBar()->isVisible());
}

TEST_F(SortedMarksTest, APictureSentToASlotBeforeIsFlaggedBeforeTheClick) {
    send(0);
    select(0);
    auto* cue = label(QStringLiteral("CopyCue(0)"));
    EXPECT_TRUE(cue->isVisible());
    EXPECT_TRUE(cue->toolTip().contains(QStringLiteral("既に送っています")))
        << cue->toolTip().toStdString();
    EXPECT_TRUE(label(QStringLiteral("forecastLine"))->text().contains(QStringLiteral("既に")));
    // The other slot has not had it: its cue stays off.
    EXPECT_FALSE(label(QStringLiteral("CopyCue(1)"))->isVisible());
}

TEST_F(SortedMarksTest, TheLastLineSaysSoOnceSent) {
    // Row 2 is the last of the three pictures.
    select(2);
    send(0);
    EXPECT_TRUE(label(QStringLiteral("statusLine"))->text().contains(QStringLiteral("最後")))
        << label(QStringLiteral("statusLine"))->text().toStdString();
    // The first line has others after it, so a repeat send from there must replace the message
    // about the last one.
    select(0);
    send(0);
    EXPECT_FALSE(label(QStringLiteral("statusLine"))->text().contains(QStringLiteral("最後")));
}

}  // namespace
}  // namespace zubrik
