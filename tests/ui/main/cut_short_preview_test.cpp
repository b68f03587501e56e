// SPDX-License-Identifier: MIT
// A picture whose file ends too early: shown with what it has, named in the status line (and
// in the large view's), and sorted like any other.
#include <QBuffer>
#include <QLabel>
#include <QRandomGenerator>

#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"
#include "ui/large_view/large_view.h"

namespace zubrik {
namespace {

QByteArray noisyJpeg() {
    QImage image(160, 120, QImage::Format_RGB32);
    // The fixed seed gives the same bytes on every run, and the noise compresses badly, so half
    // the file still holds picture data beyond the headers.
    QRandomGenerator random(3);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(int(random.bounded(256)), x % 256, y % 256));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns bytes.
    EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
    return bytes;
}

const QString kCutNote = QStringLiteral("画像の終わりが欠けています: b.jpg");

class CutShortPreviewTest : public SortingWindowTest {
protected:
    void SetUp() override {
        SortingWindowTest::SetUp();
        whole = noisyJpeg();
        test::writeFile(source + QStringLiteral("/a.jpg"), whole);
        // The division rounds down: of 9001 bytes, the first 4500 are kept.
        test::writeFile(source + QStringLiteral("/b.jpg"), whole.left(whole.size() / 2));
        test::writeFile(source + QStringLiteral("/c.jpg"), whole);
        open();
        chooseSlotFolder(0, target);
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        settle();
    }

    // Calls the click handler itself after setting the selection, so no mouse event is involved.
    void select(int line) {
        files()->setSelected(line, true);
        window->filList_Click();
        settle();
    }

    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    ElidedLabel* statusLine() { return find<ElidedLabel>(QStringLiteral("statusLine")); }

    // Kept so that the transfer test can work out the bytes b.jpg must have at the target.
    QByteArray whole;
};

TEST_F(CutShortPreviewTest, ThePictureIsShownAndTheStatusLineSaysItIsIncomplete) {
    select(1);
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_TRUE(find<PictureBox>(QStringLiteral("Picture1"))->isVisible());
    EXPECT_EQ(statusLine()->text(), kCutNote);
    EXPECT_TRUE(statusLine()->toolTip().contains(source + QStringLiteral("/b.jpg")))
        << statusLine()->toolTip().toStdString();
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u'|').toStdString();
}

TEST_F(CutShortPreviewTest, AWholePictureSaysNothing) {
    select(0);
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_TRUE(statusLine()->text().isEmpty()) << statusLine()->text().toStdString();
}

// The note is of the picture shown: moving on to a whole one takes it away.
TEST_F(CutShortPreviewTest, TheNoteGoesWithThePicture) {
    select(1);
    ASSERT_EQ(statusLine()->text(), kCutNote);
    select(2);
    EXPECT_TRUE(statusLine()->text().isEmpty()) << statusLine()->text().toStdString();
}

TEST_F(CutShortPreviewTest, AnEmptyFolderLeavesNoNoteBehind) {
    select(1);
    // Without this check the last expectation would also pass if the note had never appeared.
    ASSERT_EQ(statusLine()->text(), kCutNote);
    const QString empty = path(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(empty)));
    settle();
    ASSERT_EQ(files()->listCount(), 0);
    EXPECT_TRUE(statusLine()->text().isEmpty()) << statusLine()->text().toStdString();
}

// It is the user's file: it is sent like any other, and the transfer's line stays once the
// next picture is shown.
TEST_F(CutShortPreviewTest, TheIncompletePictureIsSortedAsAnyOther) {
    select(1);
    ASSERT_EQ(statusLine()->text(), kCutNote);
    window->CopyCmd_Click(0);
    settle();
    // The copy must match the cut file byte for byte, neither completed nor encoded again.
    EXPECT_EQ(test::readFile(target + QStringLiteral("/b.jpg")), whole.left(whole.size() / 2));
    EXPECT_EQ(files()->fileName(), FileName::fromText(QStringLiteral("c.jpg")));
    // Read after c.jpg has become the current file, so a preview that cleared the transfer's line
    // would fail here.
    const QString line = statusLine()->text();
    EXPECT_TRUE(line.startsWith(QStringLiteral("b.jpg → "))) << line.toStdString();
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u'|').toStdString();
}

TEST_F(CutShortPreviewTest, TheLargeViewShowsTheNoteToo) {
    select(1);
    window->openLargeView();
    LargeView* view = window->largeViewWindow();
    ASSERT_NE(view, nullptr);
    auto* status = view->findChild<QLabel*>(QStringLiteral("LargeViewStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().contains(kCutNote)) << status->text().toStdString();
    // The large view stays open while the selection changes, and its same label must drop the
    // note.
    select(0);
    EXPECT_FALSE(status->text().contains(QStringLiteral("欠けています")))
        << status->text().toStdString();
}

}  // namespace
}  // namespace zubrik
