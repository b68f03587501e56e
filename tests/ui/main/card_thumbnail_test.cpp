// SPDX-License-Identifier: MIT
// On a slow card the camera's thumbnail is on screen while the picture is read: marked, said
// in the status line, sorted as its file, replaced by the picture once read, never another
// file's, and never a fault of its own.
#include <QEvent>
#include <QLabel>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/held_reads.h"
#include "tests/support/test_files.h"
#include "tests/support/thumbnail_bytes.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"

namespace zubrik {
namespace {

constexpr int kLines = 6;
constexpr int kGreenStep = 30;  // a line's number is told by the green of its colours
const QSize kWhole(200, 150);

QString lineName(int line) {
    return QStringLiteral("DSC_%1.jpg").arg(line, 4, 10, QLatin1Char('0'));
}

// The picture itself is blue, its thumbnail red; the green says the line.
QColor wholeColour(int line) { return {30, kGreenStep * line, 220}; }
QColor thumbnailColour(int line) { return {220, kGreenStep * line, 30}; }

enum class Kept { Thumbnail, DamagedThumbnail, NoThumbnail };

QByteArray photo(int line, Kept kept, std::optional<std::uint16_t> orientation = std::nullopt) {
    const QByteArray whole = test::plainJpegOf(kWhole, wholeColour(line), 90);
    test::ThumbnailExif exif;
    exif.orientation = orientation;
    switch (kept) {
        case Kept::Thumbnail:
            exif.thumbnail = test::plainJpegOf({40, 30}, thumbnailColour(line), 90);
            break;
        case Kept::DamagedThumbnail:
            // A JPEG's start and end with nothing that decodes between.
            exif.thumbnail =
                QByteArray("\xFF\xD8", 2) + QByteArray(300, '\x5A') + QByteArray("\xFF\xD9", 2);
            break;
        case Kept::NoThumbnail: {
            test::CameraShot shot;
            shot.make = "Canon";
            shot.orientation = orientation;
            return test::withExif(whole, test::tiffBlock(shot));
        }
    }
    return test::withThumbnail(whole, exif);
}

// What the preview box shows: nothing, or a line's picture or thumbnail.
struct Seen {
    bool shown = false;
    bool thumbnail = false;
    int line = -1;
};

Seen seenIn(const PictureBox& box) {
    if (!box.isVisible() || box.picture().isNull()) return {};
    const QImage& image = box.picture();
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    return {true, centre.red() > centre.blue(), (centre.green() + kGreenStep / 2) / kGreenStep};
}

class CardThumbnailTest : public SortingWindowTest, public QObject {
protected:
    void TearDown() override {
        held.releaseAll();
        SortingWindowTest::TearDown();
        platform.beforeOperation = nullptr;
    }

    QString file(int line) const { return source + QLatin1Char('/') + lineName(line); }

    // The window opened on the source folder, its first line on screen.
    void openOn() {
        open();
        files = find<FileList>(QStringLiteral("filList"));
        box = find<PictureBox>(QStringLiteral("Picture1"));
        mark = find<QLabel>(QStringLiteral("thumbnailMark"));
        statusLine = find<QLabel>(QStringLiteral("statusLine"));
        factsLine = find<QLabel>(QStringLiteral("factsLine"));
        measure = find<QWidget>(QStringLiteral("Image1"));
        box->installEventFilter(this);
        ASSERT_TRUE(window->findChild<DirectoryList*>(QStringLiteral("dirList"))
                        ->setPath(FileName::fromText(source)));
        ASSERT_TRUE(filesListed());
        settle();
        ASSERT_EQ(files->listIndex(), 0);
        files->setFocus();
    }

    void down() {
        QTest::keyClick(files, Qt::Key_Down);
        QCoreApplication::processEvents();
        expectOnlyTheSelectedLine("after a press");
    }

    // Whatever is on screen is the selected line's.
    void expectOnlyTheSelectedLine(const char* when) {
        const Seen seen = seenIn(*box);
        if (!seen.shown) return;
        EXPECT_EQ(seen.line, files->listIndex()) << when;
        EXPECT_EQ(mark->isVisible(), seen.thumbnail) << when;
    }

    // Every picture painted is the one of the line selected then.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box && event->type() == QEvent::Paint) {
            const Seen seen = seenIn(*box);
            if (seen.shown) {
                ++painted;
                if (seen.line != files->listIndex()) ++paintedOfAnotherLine;
            }
        }
        return false;
    }

    bool thumbnailOnScreen() const { return mark->isVisible() && seenIn(*box).thumbnail; }

    test::HeldReads held{platform};
    FileList* files = nullptr;
    PictureBox* box = nullptr;
    QLabel* mark = nullptr;
    QLabel* statusLine = nullptr;
    QLabel* factsLine = nullptr;
    QWidget* measure = nullptr;  // sized as the picture's natural size
    int painted = 0;
    int paintedOfAnotherLine = 0;
};

const QString kStillReading = QStringLiteral("画像を読み込んでいます");

TEST_F(CardThumbnailTest, TheThumbnailStandsForThePictureWhileItIsReadThenThePictureComes) {
    struct Case {
        const char* what;
        Kept kept;
        std::optional<std::uint16_t> orientation;
        bool thumbnailWhileRead;
    };
    const std::vector<Case> cases{
        {"a thumbnail", Kept::Thumbnail, std::nullopt, true},
        {"a thumbnail of a picture turned a quarter", Kept::Thumbnail, 6, true},
        {"a damaged thumbnail", Kept::DamagedThumbnail, std::nullopt, false},
        {"no thumbnail", Kept::NoThumbnail, std::nullopt, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source = path(QStringLiteral("card-%1").arg(++number));
        ASSERT_TRUE(QDir().mkpath(source));
        for (int line = 0; line < kLines; ++line) {
            test::writeFile(file(line), photo(line, c.kept, c.orientation));
        }
        const QSize natural = c.orientation ? kWhole.transposed() : kWhole;
        platform.messages.clear();
        // Line 1 is read as slowly as the test wants, decoded ahead or not.
        held.hold(Operation::LoadPicture, lineName(1));
        openOn();
        platform.thumbnailsRead = 0;  // line 0's is over: the window settled
        down();
        waitFor([&] { return held.isHeld(Operation::LoadPicture, lineName(1)); },
                "the read of line 1");
        if (c.thumbnailWhileRead) {
            waitFor([&] { return thumbnailOnScreen(); }, "the thumbnail");
            const Seen seen = seenIn(*box);
            EXPECT_EQ(seen.line, 1);
            EXPECT_TRUE(window->state().picLoaded);  // the keys sort it
            EXPECT_TRUE(statusLine->text().contains(kStillReading))
                << statusLine->text().toStdString();
            EXPECT_TRUE(statusLine->text().contains(lineName(1)));
            // Upright, with the facts of its file.
            EXPECT_EQ(measure->size(), natural);
            EXPECT_EQ(box->width() > box->height(), natural.width() > natural.height());
            EXPECT_TRUE(factsLine->text().startsWith(
                QStringLiteral("%1×%2").arg(natural.width()).arg(natural.height())))
                << factsLine->text().toStdString();
            EXPECT_TRUE(mark->geometry().intersects(box->geometry()));
        } else {
            // As without thumbnails: nothing is on screen until the picture is read.
            waitFor([&] { return platform.thumbnailsRead > 0; }, "the thumbnail read");
            QCoreApplication::processEvents();
            EXPECT_FALSE(seenIn(*box).shown);
            EXPECT_FALSE(window->state().picLoaded);
            EXPECT_FALSE(mark->isVisible());
        }
        held.release(Operation::LoadPicture, lineName(1));
        settle();
        const Seen seen = seenIn(*box);
        EXPECT_TRUE(seen.shown);
        EXPECT_FALSE(seen.thumbnail);
        EXPECT_EQ(seen.line, 1);
        EXPECT_FALSE(mark->isVisible());
        EXPECT_EQ(measure->size(), natural);
        EXPECT_EQ(box->width() > box->height(), natural.width() > natural.height());
        EXPECT_FALSE(statusLine->text().contains(kStillReading))
            << statusLine->text().toStdString();
        // A thumbnail that does not decode says nothing: the picture itself is fine.
        EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join(u' ').toStdString();
        EXPECT_EQ(paintedOfAnotherLine, 0);
        window.reset();
    }
}

TEST_F(CardThumbnailTest, AWalkPastAThumbnailNeverShowsAnotherFilesThumbnail) {
    for (int line = 0; line < kLines; ++line)
        test::writeFile(file(line), photo(line, Kept::Thumbnail));
    for (const int line : {1, 2, 3, 4, 5}) held.hold(Operation::LoadPicture, lineName(line));
    held.hold(Operation::LoadThumbnail, lineName(1));
    openOn();
    down();
    waitFor([&] { return held.isHeld(Operation::LoadThumbnail, lineName(1)); },
            "the thumbnail read of line 1");
    // On to line 2 while line 1's thumbnail is still being read; it comes after.
    down();
    held.release(Operation::LoadThumbnail, lineName(1));
    waitFor([&] { return thumbnailOnScreen(); }, "a thumbnail");
    EXPECT_EQ(seenIn(*box).line, 2);
    down();
    waitFor([&] { return thumbnailOnScreen() && seenIn(*box).line == 3; }, "line 3's thumbnail");
    expectOnlyTheSelectedLine("with line 3's thumbnail");
    held.releaseAll();
    settle();
    expectOnlyTheSelectedLine("once read");
    EXPECT_EQ(seenIn(*box).line, 3);
    EXPECT_FALSE(seenIn(*box).thumbnail);
    EXPECT_GT(painted, 0);
    EXPECT_EQ(paintedOfAnotherLine, 0);
}

TEST_F(CardThumbnailTest, TheNextLinesThumbnailIsReadAheadAndShownWithoutReadingItAgain) {
    for (int line = 0; line < kLines; ++line) {
        test::writeFile(file(line), photo(line, Kept::Thumbnail));
    }
    held.hold(Operation::LoadPicture, lineName(1));
    openOn();
    const FileName next = FileName::fromText(file(1));
    // While line 0 is looked at, line 1's thumbnail is read with its decode ahead.
    waitFor(
        [&] {
            return platform.calls(Operation::LoadThumbnail, next) > 0 &&
                   platform.thumbnailsRead == platform.calls(Operation::LoadThumbnail);
        },
        "line 1's thumbnail read ahead");
    // Read again now, it would not come.
    held.hold(Operation::LoadThumbnail, lineName(1));
    down();
    waitFor([&] { return thumbnailOnScreen(); }, "the thumbnail read ahead");
    EXPECT_EQ(seenIn(*box).line, 1);
    EXPECT_TRUE(window->state().picLoaded);
    held.releaseAll();
    settle();
    EXPECT_FALSE(seenIn(*box).thumbnail);
    EXPECT_EQ(seenIn(*box).line, 1);
    EXPECT_EQ(paintedOfAnotherLine, 0);
}

TEST_F(CardThumbnailTest, AKeyOnTheThumbnailSortsItsFileOnlyIfItIsStillThatFile) {
    struct Case {
        const char* what;
        bool rewrittenMeanwhile;
        bool copied;
    };
    const std::vector<Case> cases{
        {"the file as it was read", false, true},
        {"the file rewritten since its thumbnail was read", true, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source = path(QStringLiteral("keys-%1").arg(++number));
        const QString slot = path(QStringLiteral("slot-%1").arg(number));
        ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(slot));
        for (int line = 0; line < kLines; ++line) {
            test::writeFile(file(line), photo(line, Kept::Thumbnail));
        }
        held.hold(Operation::LoadPicture, lineName(1));
        openOn();
        window->session().destinations().setFolder(0, FileName::fromText(slot));
        settle();
        files->setFocus();
        down();
        waitFor([&] { return thumbnailOnScreen(); }, "the thumbnail");
        if (c.rewrittenMeanwhile) test::writeFile(file(1), photo(4, Kept::Thumbnail));
        QTest::keyClick(files, Qt::Key_1);
        held.release(Operation::LoadPicture, lineName(1));
        settle();
        const QStringList sent = QDir(slot).entryList(QDir::Files);
        EXPECT_EQ(sent, c.copied ? QStringList{lineName(1)} : QStringList{});
        if (c.copied) {
            EXPECT_EQ(test::readFile(slot + '/' + lineName(1)), test::readFile(file(1)));
        }
        window.reset();
    }
}

}  // namespace
}  // namespace zubrik
