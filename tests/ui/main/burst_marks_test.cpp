// SPDX-License-Identifier: MIT
// The sharpness of the picture on screen in its facts, and the sharpest frame of a burst starred
// in the list, through the real window.
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include "tests/support/burst_frames.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

enum class Focus { Sharp, Blurred };

class BurstMarksTest : public SortingWindowTest {
protected:
    void SetUp() override {
        SortingWindowTest::SetUp();
        // A burst of three with its sharp frame in the middle, and a frame alone.
        const std::pair<Focus, int> shots[] = {
            {Focus::Blurred, 0}, {Focus::Sharp, 1}, {Focus::Blurred, 2}, {Focus::Sharp, 40}};
        for (int i = 0; i < 4; ++i) {
            test::writeFile(source + QStringLiteral("/b%1.jpg").arg(i),
                            test::burstFrame(shots[i].first == Focus::Sharp, shots[i].second));
        }
        open();
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        settle();
        select(0);
    }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    QString facts() { return find<QLabel>(QStringLiteral("factsLine"))->text(); }
    void select(int line) {
        files()->setCurrentRow(line);
        settle();
    }
    QString mark(int line) { return files()->sentMark(files()->fileNameAt(line)); }
};

TEST_F(BurstMarksTest, TheSharpestFrameOfABurstIsStarredAndItsFactsSaySo) {
    EXPECT_EQ(mark(1), QStringLiteral("★"));
    for (const int line : {0, 2, 3}) EXPECT_TRUE(mark(line).isEmpty()) << line;

    // Each frame of the burst on screen says its own figure; only the starred one says it is
    // the best. The frame alone is not measured: it has nothing to be compared with.
    select(3);
    EXPECT_FALSE(facts().contains(QStringLiteral("シャープ"))) << facts().toStdString();
    EXPECT_FALSE(facts().isEmpty());
    std::map<int, int> figures;
    for (const int line : {0, 1, 2}) {
        select(line);
        const QString text = facts();
        const qsizetype at = text.indexOf(QStringLiteral("シャープ "));
        ASSERT_GE(at, 0) << line << ": " << text.toStdString();
        figures[line] =
            text.mid(at + 5).section(QRegularExpression(QStringLiteral("[^0-9]")), 0, 0).toInt();
        EXPECT_EQ(text.contains(QStringLiteral("★連写で最良")), line == 1) << text.toStdString();
    }
    EXPECT_GT(figures[1], 2 * figures[0]);
    EXPECT_GT(figures[1], 2 * figures[2]);
}

TEST_F(BurstMarksTest, TheStarIsDrawnAndItsTooltipSaysWhy) {
    files()->clearSelection();
    const QImage list = files()->viewport()->grab().toImage();
    const auto rightEnd = [&](int row) {
        const QRect line = files()->lineRect(row);
        return list.copy(QRect(line.right() - 24, line.top(), 24, line.height()));
    };
    EXPECT_NE(rightEnd(1), rightEnd(0));
    EXPECT_EQ(rightEnd(0), rightEnd(2));

    const QPoint at = files()->lineRect(1).center();
    QHelpEvent event(QEvent::ToolTip, at, files()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(files()->viewport(), &event);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("連写の中で最もシャープ")));
}

}  // namespace
}  // namespace zubrik
