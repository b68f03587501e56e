// SPDX-License-Identifier: MIT
// The window with its pictures decoded ahead: what is previewed, and when the faulty-image
// message appears, are as when every picture is decoded on the click.
#include <QCheckBox>

#include "tests/support/seam.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"

namespace zubrik {
namespace {

const QString kFaulty = QStringLiteral("イメージファイルが異常です");

// A source folder whose picture number i is 20 + i pixels wide, so that the measuring box
// tells which one is previewed.
class DecodeAheadTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        source = path(QStringLiteral("source"));
        settle();
        ASSERT_TRUE(QDir().mkpath(source));
    }
    QString file(int number) const {
        return source + QStringLiteral("/f%1.jpg").arg(number, 2, 10, QLatin1Char('0'));
    }
    void makeSource(int count) {
        for (int i = 0; i < count; ++i) writePicture(file(i), 20 + i, 16, "JPEG");
    }
    void openSource() {
        settle();
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        ASSERT_TRUE(filesListed());
    }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    QSize measured() { return find<QWidget>(QStringLiteral("Image1"))->size(); }
    int decodes(int number) const {
        return platform.calls(Operation::LoadPicture, FileName::fromText(file(number)));
    }

    QString source;
};

TEST_F(DecodeAheadTest, FastDownPressesAlwaysShowTheSelectedPicture) {
    constexpr int kCount = 12;
    makeSource(kCount);
    open();
    const QString target = path(QStringLiteral("target"));
    settle();
    ASSERT_TRUE(QDir().mkpath(target));
    chooseSlotFolder(0, target);
    openSource();
    auto* preview = find<PictureBox>(QStringLiteral("Picture1"));
    for (int line = 1; line < kCount; ++line) {
        QTest::keyClick(files(), Qt::Key_Down);
        settle();
        ASSERT_EQ(files()->listIndex(), line);
        EXPECT_EQ(measured(), QSize(20 + line, 16)) << line;
        EXPECT_TRUE(preview->isVisible());
        EXPECT_FALSE(preview->picture().isNull());
        EXPECT_TRUE(window->state().picLoaded);
    }
    // The transfer takes the file whose picture is shown.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
    settle();
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{QStringLiteral("f11.jpg")});
    test::Seam::waitUntilIdle(window->previews());
    // No file decoded twice, nor any decode asked for beyond the files there are.
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(decodes(i), 1) << i;
    settle();
    EXPECT_EQ(platform.calls(Operation::LoadPicture), kCount);
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(DecodeAheadTest, TheNextTransfersPictureIsReadyInEitherMode) {
    struct Case {
        const char* what;
        bool move;
        int clickedLine;  // selected before the transfer
        int shownAfter;   // number of the file previewed after it
    };
    const std::vector<Case> cases{
        {"copy goes on to the next line", false, 2, 3},
        {"move from the top: the next file moves up", true, 0, 1},
        // The remembered line stays 0 in move mode: the first file comes next.
        {"move from the third line", true, 2, 0},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, so that the counts are the case's own.
        source = path(QStringLiteral("source-%1").arg(++number));
        const QString target = path(QStringLiteral("target-%1").arg(number));
        settle();
        ASSERT_TRUE(QDir().mkpath(source));
        ASSERT_TRUE(QDir().mkpath(target));
        makeSource(5);
        open();
        chooseSlotFolder(0, target);
        if (c.move) QTest::mouseClick(find<QWidget>(QStringLiteral("Label1")), Qt::LeftButton);
        openSource();
        files()->setCurrentRow(c.clickedLine);  // as the user's arrow keys do
        test::Seam::waitUntilIdle(window->previews());
        settle();
        EXPECT_EQ(decodes(c.shownAfter), 1);  // decoded ahead, before the click
        QTest::mouseClick(find<QPushButton>(QStringLiteral("CopyCmd(0)")), Qt::LeftButton);
        settle();
        EXPECT_EQ(measured(), QSize(20 + c.shownAfter, 16));
        EXPECT_TRUE(window->state().picLoaded);
        EXPECT_EQ(decodes(c.shownAfter), 1);  // and not again
        EXPECT_TRUE(platform.messages.isEmpty());
    }
}

TEST_F(DecodeAheadTest, AFaultyPictureDecodedAheadGivesItsMessageOnlyWhenShown) {
    writePicture(file(0), 20, 16, "JPEG");
    test::writeFile(file(1), "not a picture");
    writePicture(file(2), 22, 16, "JPEG");
    open();
    openSource();
    test::Seam::waitUntilIdle(window->previews());
    settle();
    ASSERT_EQ(decodes(1), 1);  // decoded ahead, and found faulty
    EXPECT_TRUE(platform.messages.isEmpty());

    QTest::keyClick(files(), Qt::Key_Down);
    settle();
    EXPECT_EQ(platform.messages, QStringList{kFaulty});
    EXPECT_FALSE(window->state().picLoaded);
    EXPECT_FALSE(find<PictureBox>(QStringLiteral("Picture1"))->isVisible());

    QTest::keyClick(files(), Qt::Key_Down);
    settle();
    EXPECT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_EQ(measured(), QSize(22, 16));

    // Every preview of it gives the message, as each did before.
    QTest::keyClick(files(), Qt::Key_Up);
    settle();
    EXPECT_EQ(platform.messages, (QStringList{kFaulty, kFaulty}));
    EXPECT_FALSE(window->state().picLoaded);
    EXPECT_EQ(decodes(1), 1);
}

TEST_F(DecodeAheadTest, APictureChangedAfterItsDecodeAheadIsShownAsItIsNow) {
    makeSource(2);
    open();
    openSource();
    test::Seam::waitUntilIdle(window->previews());
    settle();
    ASSERT_EQ(decodes(1), 1);
    writePicture(file(1), 64, 48, "JPEG");
    QTest::keyClick(files(), Qt::Key_Down);
    settle();
    EXPECT_EQ(measured(), QSize(64, 48));
    EXPECT_EQ(decodes(1), 2);
}

}  // namespace
}  // namespace zubrik
