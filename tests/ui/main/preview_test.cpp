// SPDX-License-Identifier: MIT
#include <QFile>

#include "tests/ui/window_fixture.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"

namespace zubrik {
namespace {

// Drives the real window through its folder list and file list and checks what the preview does
// with good, faulty, missing and absent pictures. A test writes its files first, or just before
// opening their folder, then calls open() and openFolder(), and reads three things: the window's
// picLoaded flag, the picture box, and the messages recorded by the platform. Messages pile up
// until cleared, so comparing the whole list with one kFaulty also proves that the message came
// once and alone. settle() stands between an action and the checks on its result.
const QString kFaulty = QStringLiteral("イメージファイルが異常です");

// The controls are looked up by name at each call instead of being kept as pointers, and the tests
// use them only after open().
class PreviewTest : public WindowTest {
protected:
    // Opens a folder the way the user does, through the folder list.
    void openFolder(const QString& folder) {
        settle();
        // A failed ASSERT leaves only this helper; the calling test runs on and fails at its own
        // checks.
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(folder)));
        ASSERT_TRUE(filesListed());
    }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    PictureBox* preview() { return find<PictureBox>(QStringLiteral("Picture1")); }
    QRect previewGeometry() { return clientGeometry(preview()); }
    // The window opens at the temporary root; its pictures are kept in a folder below it,
    // which the test opens.
    QString sourceFolder() {
        QString folder = path(QStringLiteral("source"));
        settle();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. mkpath also succeeds when the folder exists, so inSource() may come here for
        // every file.
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }
    QString inSource(const char* name) {
        return sourceFolder() + QLatin1Char('/') + QLatin1String(name);
    }
};

TEST_F(PreviewTest, PicturesAreFittedIntoTheBox) {
    struct Case {
        int width, height;
        QRect shown;  // fractional sizes rounded to the nearest pixel
    };
    // The smaller of 273/width and 361/height scales both sides. For 400 x 800 that is 361/800,
    // giving 180.5 x 361 and so 181 x 361; for 10 x 10 it is 27.3, giving 273 x 273.
    const std::vector<Case> cases{
        {10, 10, {144, 32, 273, 273}},    // small pictures are enlarged
        {546, 722, {144, 32, 273, 361}},  // the box's own ratio is width-limited
        {400, 800, {144, 32, 181, 361}},  // 180.5 wide
        {800, 400, {144, 32, 273, 137}},  // 136.5 high
    };
    open();
    int folderNumber = 0;
    for (const Case& c : cases) {
        // A folder for each case, so that its p.bmp is the only file there and opening the folder
        // is enough to preview it.
        const QString folder = path(QString::number(folderNumber++));
        settle();
        ASSERT_TRUE(QDir().mkpath(folder));
        writePicture(folder + QStringLiteral("/p.bmp"), c.width, c.height, "BMP");
        openFolder(folder);
        settle();
        EXPECT_TRUE(window->state().picLoaded);
        EXPECT_TRUE(preview()->isVisible());
        EXPECT_EQ(previewGeometry(), c.shown) << c.width << "x" << c.height;
        // Decoded at the size shown, not at the picture's own size.
        settle();
        EXPECT_EQ(preview()->picture().size(), c.shown.size()) << c.width << "x" << c.height;
    }
    settle();
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(PreviewTest, AFaultyFileHidesThePreviewUntilAGoodOneIsChosen) {
    writePicture(inSource("a.jpg"), 30, 20, "JPEG");
    QFile empty(inSource("b.jpg"));
    settle();
    // Opening for writing and closing at once leaves a file of zero bytes, listed after a.jpg and
    // therefore at row 1.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    open();
    openFolder(sourceFolder());
    settle();
    ASSERT_TRUE(window->state().picLoaded);

    files()->setCurrentRow(1);  // as the user's arrow key does
    settle();
    EXPECT_EQ(platform.messages, QStringList{kFaulty});
    EXPECT_FALSE(window->state().picLoaded);
    EXPECT_FALSE(preview()->isVisible());
    EXPECT_TRUE(preview()->picture().isNull());

    files()->setCurrentRow(0);
    settle();
    EXPECT_TRUE(window->state().picLoaded);
    EXPECT_TRUE(preview()->isVisible());
    // The list was not cleared, so a count still at 1 means that going back to the good picture
    // added no message.
    EXPECT_EQ(platform.messages.size(), 1);
}

TEST_F(PreviewTest, BadFilesGiveTheFaultyMessageAndNothingElse) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each name ends like a picture's. text.bmp even begins with the letters BM that open a real
    // bitmap, so it has to be refused for what follows them.
    const std::vector<Case> cases{
        {"zero.jpg", {}},
        {"random.gif", QByteArray::fromHex("8f3a11d0c4e2b7a99c0f1e2d3c4b5a69")},
        {"text.bmp", QByteArray("BM this is not a bitmap at all")},
        {"cut.jpg", QByteArray::fromHex("ffd8ffe000104a464946")},
    };
    open();
    for (const Case& c : cases) {
        const QString folder = path(QLatin1String(c.name) + QStringLiteral(".d"));
        settle();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QLatin1Char('/') + QLatin1String(c.name));
        settle();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // Drops the message of the case before; otherwise the second case would find two.
        platform.messages.clear();
        openFolder(folder);
        settle();
        EXPECT_EQ(platform.messages, QStringList{kFaulty}) << c.name;
        EXPECT_FALSE(window->state().picLoaded) << c.name;
        EXPECT_FALSE(preview()->isVisible()) << c.name;
    }
}

TEST_F(PreviewTest, APngNamedJpgIsDecodedByItsContent) {
    writePicture(inSource("really-a-png.jpg"), 40, 40, "PNG");
    open();
    openFolder(sourceFolder());
    settle();
    EXPECT_TRUE(platform.messages.isEmpty());
    EXPECT_TRUE(window->state().picLoaded);
    // A square is limited by the width: 273/40 is less than 361/40, so 40 x 40 becomes 273 x 273.
    EXPECT_EQ(previewGeometry().size(), QSize(273, 273));
}

TEST_F(PreviewTest, AnEmptyFolderBlanksThePreviewWithoutAMessage) {
    writePicture(inSource("a.jpg"), 30, 20, "JPEG");
    const QString empty = path(QStringLiteral("empty"));
    settle();
    ASSERT_TRUE(QDir().mkpath(empty));
    open();
    openFolder(sourceFolder());
    settle();
    ASSERT_TRUE(window->state().picLoaded);

    openFolder(empty);
    settle();
    EXPECT_EQ(files()->listCount(), 0);
    EXPECT_FALSE(window->state().picLoaded);
    // Unlike a faulty file, which hides the box, an empty folder clears the picture and leaves the
    // box visible.
    EXPECT_TRUE(preview()->picture().isNull());
    EXPECT_TRUE(preview()->isVisible());  // the border stays as it was
    EXPECT_TRUE(platform.messages.isEmpty());
}

// On a volume that tells nothing of its changes (else the list could drop the line first and
// show the one now in its place, which is the other sound end of this race).
TEST_F(PreviewTest, AFileDeletedAfterListingGivesTheFaultyMessage) {
    writePicture(inSource("a.jpg"), 30, 20, "JPEG");
    writePicture(inSource("b.jpg"), 30, 20, "JPEG");
    // Set before open(), so that no watch succeeds first and b.jpg is still at row 1 after its
    // removal.
    platform.failWith(Operation::WatchFolder, ErrorNumber::DiskNotReady);
    open();
    openFolder(sourceFolder());
    settle();
    ASSERT_TRUE(QFile::remove(inSource("b.jpg")));
    files()->setCurrentRow(1);
    settle();
    EXPECT_EQ(platform.messages, QStringList{kFaulty});
    EXPECT_FALSE(window->state().picLoaded);
}

// Every real-world malformed file previews or is refused with the message, never anything worse.
TEST_F(PreviewTest, EveryCorpusFilePreviewsOrGivesTheMessage) {
    const QDir corpus(QStringLiteral(ZUBRIK_CORPUS_DIR));
    if (!corpus.exists()) {
        GTEST_SKIP() << "no corpus at " << corpus.path().toStdString();
    }
    open();
    int tried = 0;
    // Folders still to visit: the first is taken off and its subfolders are added at the end, so
    // the whole tree is walked without recursion.
    QStringList folders{corpus.path()};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeFirst();
        for (const QString& sub : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            folders << folder + QLatin1Char('/') + sub;
        }
        openFolder(folder);
        for (int line = 0; line < files()->listCount(); ++line) {
            // Also discards a message given for the line previewed when the folder opened; that
            // line is clicked again below.
            platform.messages.clear();
            files()->setSelected(line, true);
            window->filList_Click();
            settle();
            const bool refused = platform.messages == QStringList{kFaulty};
            settle();
            EXPECT_TRUE(refused || platform.messages.isEmpty())
                << files()->fileName().toStdString();
            settle();
            // The flag and the box must agree with the message: a refused file is neither loaded
            // nor visible, and one without a message is both.
            EXPECT_EQ(window->state().picLoaded, !refused) << files()->fileName().toStdString();
            EXPECT_EQ(preview()->isVisible(), !refused);
            ++tried;
        }
    }
    settle();
    // Without this, a corpus folder that is empty or lists nothing would pass with no file tried.
    EXPECT_GT(tried, 50);
}

}  // namespace
}  // namespace zubrik
