// SPDX-License-Identifier: MIT
// Compare in the large view, driven through the window: C puts the picture on screen on the
// left and the next line's on the right; Down and Up step the right one; Tab makes the other
// half the current one; the number keys send the current half's picture, the list following;
// C and Esc go back to the current half's picture alone, Space closes the view.
#include <QDir>
#include <QFileInfo>

#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"
#include "ui/large_view/large_view.h"

namespace zubrik {
namespace {

constexpr int kFiles = 4;
const QRgb kColours[kFiles] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                               qRgb(200, 200, 30)};

class LargeViewCompareTest : public SortingWindowTest {
protected:
    void SetUp() override {
        SortingWindowTest::SetUp();
        for (int i = 0; i < kFiles; ++i) {
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(kColours[i]);
            ASSERT_TRUE(image.save(source + QStringLiteral("/f%1.jpg").arg(i), "JPEG", 95));
        }
        open();
        chooseSlotFolder(0, target);
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        files()->setSelected(0, true);
        window->filList_Click();
        settle();
        window->openLargeView();
        ASSERT_NE(view(), nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == view(); }, 5000));
        waitForView();
    }

    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    LargeView* view() { return window->largeViewWindow(); }
    FileName sourceFile(int i) const {
        return FileName::fromText(source + QStringLiteral("/f%1.jpg").arg(i));
    }

    void waitForView() {
        settle();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !view()->isDecoding(); }, 20000));
        QCoreApplication::processEvents();
        settle();
    }

    void press(int key) {
        QTest::keyClick(view(), Qt::Key(key));
        waitForView();
    }

    // The colour in the middle of a half's picture, which must be sharp by now.
    QRgb colourIn(Comparison::Half half) {
        const ViewedPicture& picture = view()->comparedPicture(half);
        EXPECT_TRUE(picture.isSharp());
        const QImage& shown = picture.fittedPicture();
        if (shown.isNull()) return 0;
        return shown.pixel(shown.width() / 2, shown.height() / 2);
    }

    static bool near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
               std::abs(qBlue(a) - qBlue(b)) < 12;
    }

    // What the view shows now: the file of each half, which is current, the list's line.
    void expectShown(int left, int right, Comparison::Half current) {
        ASSERT_TRUE(view()->isComparing());
        EXPECT_EQ(view()->comparedPicture(Comparison::Left).file(), sourceFile(left));
        EXPECT_EQ(view()->comparedPicture(Comparison::Right).file(), sourceFile(right));
        EXPECT_TRUE(near(colourIn(Comparison::Left), kColours[left]));
        EXPECT_TRUE(near(colourIn(Comparison::Right), kColours[right]));
        EXPECT_EQ(view()->currentHalf(), current);
        // The file list's line is the current half's picture: the window's keys act on it.
        EXPECT_EQ(files()->listIndex(), current == Comparison::Left ? left : right);
    }

    bool sent(int i) const { return QFileInfo::exists(target + QStringLiteral("/f%1.jpg").arg(i)); }
};

TEST_F(LargeViewCompareTest, TheKeysStepTheRightHalfSwitchHalvesAndLeaveCompare) {
    struct Step {
        int key;
        int left;
        int right;
        Comparison::Half current;
    };
    const Step walk[] = {
        {Qt::Key_C, 0, 1, Comparison::Right},
        {Qt::Key_Down, 0, 2, Comparison::Right},
        {Qt::Key_Down, 0, 3, Comparison::Right},
        {Qt::Key_Down, 0, 3, Comparison::Right},  // the last line stays the last
        {Qt::Key_Up, 0, 2, Comparison::Right},
        {Qt::Key_Tab, 0, 2, Comparison::Left},
        {Qt::Key_Down, 0, 3, Comparison::Right},  // the right one steps, from the left too
        {Qt::Key_Tab, 0, 3, Comparison::Left},
        {Qt::Key_Tab, 0, 3, Comparison::Right},
    };
    for (const Step& step : walk) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        press(step.key);
        expectShown(step.left, step.right, step.current);
    }
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 0) << "no step sends anything";

    struct Leave {
        int key;
        Comparison::Half current;
        int shown;  // the file alone after leaving
    };
    const Leave leaves[] = {{Qt::Key_C, Comparison::Right, 1},
                            {Qt::Key_Escape, Comparison::Left, 0},
                            {Qt::Key_Escape, Comparison::Right, 1}};
    for (const Leave& leave : leaves) {
        SCOPED_TRACE(QKeySequence(leave.key).toString().toStdString());
        if (view()->isComparing()) press(Qt::Key_Escape);
        files()->setSelected(0, true);
        window->filList_Click();
        waitForView();
        press(Qt::Key_C);
        ASSERT_TRUE(view()->isComparing());
        if (view()->currentHalf() != leave.current) press(Qt::Key_Tab);
        ASSERT_EQ(view()->currentHalf(), leave.current);
        press(leave.key);
        EXPECT_FALSE(view()->isComparing());
        EXPECT_TRUE(view()->isVisible());
        EXPECT_EQ(view()->file(), sourceFile(leave.shown));
        EXPECT_EQ(files()->listIndex(), leave.shown);
        EXPECT_TRUE(view()->isSharp());
        EXPECT_EQ(view()->fittedPicture().size(), view()->deviceSize().boundedTo(QSize(300, 200)));
    }
    press(Qt::Key_C);
    ASSERT_TRUE(view()->isComparing());
    press(Qt::Key_Space);
    EXPECT_FALSE(view()->isVisible());
}

TEST_F(LargeViewCompareTest, ANumberKeySendsTheCurrentHalfsPictureAndTheListFollows) {
    struct Case {
        const char* name;
        std::vector<int> keys;  // after C
        int sentFile;
        int left;  // after the copy, the next line takes the current half's place
        int right;
        Comparison::Half current;
    };
    const Case cases[] = {
        {"right", {}, 1, 0, 2, Comparison::Right},
        {"left", {Qt::Key_Tab}, 0, 1, 1, Comparison::Left},
        {"right after a step", {Qt::Key_Down}, 2, 0, 3, Comparison::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (view()->isComparing()) press(Qt::Key_Escape);
        files()->setSelected(0, true);
        window->filList_Click();
        waitForView();
        for (const QString& name : QDir(target).entryList(QDir::Files))
            QFile::remove(target + "/" + name);
        press(Qt::Key_C);
        for (const int key : c.keys) press(key);
        press(Qt::Key_1);
        EXPECT_TRUE(sent(c.sentFile));
        EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 1);
        expectShown(c.left, c.right, c.current);
    }
}

// On the last line there is no next picture: the right half stays empty and the keys act on the
// left one, the picture the list's line is on.
TEST_F(LargeViewCompareTest, OnTheLastLineTheRightHalfStaysEmptyAndTheKeysActOnTheLeft) {
    files()->setSelected(kFiles - 1, true);
    window->filList_Click();
    waitForView();
    press(Qt::Key_C);
    ASSERT_TRUE(view()->isComparing());
    EXPECT_EQ(view()->comparedPicture(Comparison::Left).file(), sourceFile(kFiles - 1));
    EXPECT_TRUE(view()->comparedPicture(Comparison::Right).file().isEmpty());
    // The framed half is the one with the picture.
    EXPECT_EQ(view()->currentHalf(), Comparison::Left);
    press(Qt::Key_Tab);
    EXPECT_EQ(view()->currentHalf(), Comparison::Left);
    EXPECT_EQ(files()->listIndex(), kFiles - 1);
    press(Qt::Key_1);
    EXPECT_TRUE(sent(kFiles - 1));
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 1);
}

}  // namespace
}  // namespace zubrik
