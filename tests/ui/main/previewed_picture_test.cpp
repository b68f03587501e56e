// SPDX-License-Identifier: MIT
// The picture on screen is the picture sorted: a file replaced after its preview, a click on
// no line, an undo and a damaged picture all leave the window describing the file it shows.
#include <QFileInfo>
#include <QLabel>

#include <cstdio>
#include <functional>

#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

using test::readFile;

// Lets a test look at the window at the moment a message box would open.
class WatchingPlatform : public RecordingPlatform {
public:
    std::function<void()> onMessage;

    void messageBox(QWidget* parent, const QString& text) override {
        if (onMessage) onMessage();
        RecordingPlatform::messageBox(parent, text);
    }
};

class PreviewedPictureTest : public SortingWindowTest {
protected:
    void SetUp() override { SortingWindowTest::SetUp(); }

    void makeSource(int count) {
        for (int i = 0; i < count; ++i) {
            writePicture(sourceFile(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                         20 + i, 16, "JPEG");
        }
    }
    QString sourceFile(const QString& name) const { return source + QLatin1Char('/') + name; }
    QString targetFile(const QString& name) const { return target + QLatin1Char('/') + name; }

    // The window on the source folder with slot 0 at the target folder.
    Form1& openReady() {
        Form1& form = open();
        chooseSlotFolder(0, target);
        settle();
        EXPECT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        EXPECT_TRUE(filesListed());
        window->activateWindow();
        settle();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return form;
    }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    void press(Qt::Key key) {
        files()->setFocus();
        QTest::keyClick(files(), key);
        settle();
    }
    int targetCount() const { return static_cast<int>(QDir(target).entryList(QDir::Files).size()); }
};

TEST_F(PreviewedPictureTest, APictureReplacedAfterItsPreviewIsShownAgainNotSorted) {
    makeSource(2);
    Form1& form = openReady();
    settle();
    ASSERT_EQ(files()->fileName(), FileName::fromText("f00.jpg"));
    ASSERT_TRUE(form.state().picLoaded);
    auto* image = find<QWidget>(QStringLiteral("Image1"));
    settle();
    ASSERT_EQ(image->size(), QSize(20, 16));

    // Another picture takes the previewed name: another file, another size.
    const QString other = path(QStringLiteral("other.jpg"));
    writePicture(other, 48, 40, "JPEG");
    const QByteArray replacement = readFile(other);
    settle();
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(),
                          QFile::encodeName(sourceFile(QStringLiteral("f00.jpg"))).constData()),
              0);

    press(Qt::Key_1);
    settle();
    EXPECT_EQ(targetCount(), 0);
    EXPECT_EQ(platform.calls(Operation::CopyFile), 0);
    EXPECT_TRUE(platform.messages.isEmpty());
    // The picture under the name now is the one shown, and the line stays where it was.
    settle();
    EXPECT_EQ(files()->fileName(), FileName::fromText("f00.jpg"));
    EXPECT_TRUE(form.state().picLoaded);
    EXPECT_EQ(image->size(), QSize(48, 40));
    EXPECT_FALSE(find<QLabel>(QStringLiteral("statusLine"))->text().isEmpty());
    EXPECT_FALSE(find<QAction>(QStringLiteral("M_Edit_Undo"))->isEnabled());

    // Seen now, it is sorted.
    press(Qt::Key_1);
    settle();
    EXPECT_EQ(readFile(targetFile(QStringLiteral("f00.jpg"))), replacement);
    EXPECT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
}

TEST_F(PreviewedPictureTest, APictureRewrittenInPlaceAfterItsPreviewIsNotSorted) {
    makeSource(1);
    Form1& form = openReady();
    settle();
    ASSERT_TRUE(form.state().picLoaded);
    // Same inode, new bytes and size.
    writePicture(sourceFile(QStringLiteral("f00.jpg")), 30, 30, "JPEG");
    press(Qt::Key_1);
    settle();
    EXPECT_EQ(targetCount(), 0);
    EXPECT_EQ(find<QWidget>(QStringLiteral("Image1"))->size(), QSize(30, 30));
}

TEST_F(PreviewedPictureTest, AClickOnNoLineKeepsTheSelectionAndTheKeysWorking) {
    makeSource(2);
    Form1& form = openReady();
    files()->setCurrentRow(1);
    settle();
    ASSERT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
    const int decodes = platform.calls(Operation::LoadPicture);

    // Below the last of two lines.
    QWidget* lines = files()->viewport();
    const QPoint empty(lines->width() / 2, lines->height() - 4);
    settle();
    ASSERT_FALSE(files()->indexAt(empty).isValid());
    QTest::mouseClick(lines, Qt::LeftButton, Qt::NoModifier, empty);
    settle();
    EXPECT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
    EXPECT_TRUE(platform.messages.isEmpty());
    EXPECT_TRUE(form.state().picLoaded);
    EXPECT_EQ(platform.calls(Operation::LoadPicture), decodes);

    press(Qt::Key_1);
    settle();
    EXPECT_TRUE(QFileInfo::exists(targetFile(QStringLiteral("f01.jpg"))));
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(PreviewedPictureTest, AnUndoSelectsTheRestoredPictureButKeepsTheRememberedLine) {
    makeSource(5);
    Form1& form = openReady();
    QTest::mouseClick(find<QWidget>(QStringLiteral("Label1")), Qt::LeftButton);  // move
    settle();
    ASSERT_EQ(form.session().nowListIndex(), 0);
    settle();
    files()->setCurrentRow(3);
    press(Qt::Key_1);  // f03.jpg moved; the remembered first line is selected
    settle();
    ASSERT_TRUE(QFileInfo::exists(targetFile(QStringLiteral("f03.jpg"))));
    settle();
    ASSERT_EQ(files()->fileName(), FileName::fromText("f00.jpg"));

    QTest::keyClick(files(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(QFileInfo::exists(sourceFile(QStringLiteral("f03.jpg"))));
    EXPECT_EQ(files()->fileName(), FileName::fromText("f03.jpg"));
    EXPECT_EQ(form.session().nowListIndex(), 0);

    // Moving it again goes back to the remembered line, as before the undo.
    press(Qt::Key_1);
    settle();
    EXPECT_TRUE(QFileInfo::exists(targetFile(QStringLiteral("f03.jpg"))));
    EXPECT_EQ(files()->fileName(), FileName::fromText("f00.jpg"));
    EXPECT_TRUE(platform.messages.isEmpty());
}

class DamagedPictureTest : public PreviewedPictureTest {
protected:
    Form1& openWatched() {
        window = std::make_unique<Form1>(watching, watching, watching);
        window->show();
        chooseSlotFolder(0, target);
        settle();
        EXPECT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        EXPECT_TRUE(filesListed());
        return *window;
    }
    WatchingPlatform watching;
};

TEST_F(DamagedPictureTest, TheWindowDescribesTheDamagedPictureBeforeItsMessageOpens) {
    writePicture(sourceFile(QStringLiteral("f00.jpg")), 20, 16, "JPEG");
    test::writeFile(sourceFile(QStringLiteral("f01.jpg")), "not a picture");
    // f00.jpg is taken in the slot, f01.jpg is not: the cue tells which one it describes.
    test::writeFile(targetFile(QStringLiteral("f00.jpg")), "taken");
    Form1& form = openWatched();
    auto* cue = find<QLabel>(QStringLiteral("CopyCue(0)"));
    auto* forecast = find<QLabel>(QStringLiteral("forecastLine"));
    settle();
    ASSERT_EQ(files()->fileName(), FileName::fromText("f00.jpg"));
    ASSERT_TRUE(form.state().picLoaded);
    ASSERT_TRUE(cue->isVisible());
    ASSERT_FALSE(forecast->text().isEmpty());

    int seen = 0;
    watching.onMessage = [&] {
        ++seen;
        settle();
        EXPECT_EQ(files()->fileName(), FileName::fromText("f01.jpg"));
        EXPECT_FALSE(form.state().picLoaded);
        EXPECT_FALSE(cue->isVisible());
        EXPECT_TRUE(forecast->text().isEmpty()) << forecast->text().toStdString();
        EXPECT_FALSE(find<QWidget>(QStringLiteral("Picture1"))->isVisible());
    };
    files()->setCurrentRow(1);
    settle();
    watching.onMessage = nullptr;
    settle();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(watching.messages, QStringList{QStringLiteral("イメージファイルが異常です")});
}

}  // namespace
}  // namespace zubrik
