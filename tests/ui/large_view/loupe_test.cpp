// SPDX-License-Identifier: MIT
// The loupe on the preview box: a press shows the picture's own pixels under the cursor at
// 1:1, it follows the mouse, and it goes on release.
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/jpeg_bytes.h"
#include "tests/support/let_go.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/view_pictures.h"
#include "ui/controls/picture_box.h"
#include "ui/large_view/loupe.h"

namespace zubrik {
namespace {

constexpr QSize kNatural(1500, 1000);

class LoupeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        file = FileName::fromText(folder.filePath(QStringLiteral("a.jpg")));
        test::writeFile(file, test::jpegOf(test::waves(kNatural.width(), kNatural.height())));
        // As the main window has it: bordered, disabled, the picture at a fifth.
        box.setBorder(true);
        box.setEnabled(false);
        box.resize(302, 202);
        box.show();
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), box.mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &event);
    }
    void press(QPoint at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void moveHeld(QPoint at) { mouse(QEvent::MouseMove, at, Qt::LeftButton); }
    void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    // Waits until the loupe has the part for where it stands.
    const Loupe* settled() {
        const Loupe* loupe = box.loupe();
        if (loupe == nullptr) return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([loupe] { return !loupe->isDecoding(); }, 20000));
        QCoreApplication::processEvents();
        return loupe;
    }

    QTemporaryDir folder;
    FileName file;
    RecordingPlatform platform;
    PictureBox box;
};

TEST_F(LoupeTest, APressShowsThePixelsUnderTheCursorAt1To1AndAReleaseTakesItAway) {
    box.setSource(file, kNatural, &platform);
    QSignalSpy pressed(&box, &PictureBox::pressed);
    const QImage whole = platform.loadPicture(file, [](QSize natural) { return natural; }).image;
    // Inside the border the box is 300 x 200: five picture pixels to one.
    struct Case {
        QPoint at;
        QPoint natural;  // the picture pixel under the middle of the box pixel
    };
    const Case cases[] = {{{151, 101}, {752, 502}}, {{21, 11}, {102, 52}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x());
        press(c.at);
        const Loupe* loupe = settled();
        ASSERT_NE(loupe, nullptr);
        EXPECT_TRUE(loupe->isVisible());
        const QRect wanted = loupe->wantedRect();
        EXPECT_EQ(wanted.size(), QSize(Loupe::kSide, Loupe::kSide));
        EXPECT_EQ(wanted.center() + QPoint(1, 1), c.natural);
        // Cut at the picture's edge, and the picture's own pixels.
        EXPECT_EQ(loupe->partRect(), wanted.intersected(QRect(QPoint(0, 0), kNatural)));
        EXPECT_LE(test::largestDifference(loupe->part(), whole.copy(loupe->partRect())), 2);
        EXPECT_GE(test::largestDifference(loupe->part(), whole.copy(loupe->partRect())), 0);
        // The window stands over the cursor.
        EXPECT_EQ(loupe->geometry().center() + QPoint(1, 1), box.mapToGlobal(c.at));
        release(c.at);
        EXPECT_EQ(box.loupe(), nullptr);
    }
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_GE(platform.calls(Operation::LoadRegion), 2);
}

TEST_F(LoupeTest, TheLoupeFollowsTheMouseWhileTheButtonIsHeld) {
    box.setSource(file, kNatural, &platform);
    press(QPoint(51, 51));
    ASSERT_NE(settled(), nullptr);
    moveHeld(QPoint(201, 151));
    const Loupe* loupe = settled();
    ASSERT_NE(loupe, nullptr);
    EXPECT_EQ(loupe->wantedRect().center() + QPoint(1, 1), QPoint(1002, 752));
    EXPECT_EQ(loupe->partRect(), loupe->wantedRect());
    // Past the box the loupe stays at its edge.
    moveHeld(QPoint(400, 300));
    loupe = settled();
    ASSERT_NE(loupe, nullptr);
    EXPECT_EQ(loupe->wantedRect().center() + QPoint(1, 1), QPoint(1497, 997));
    release(QPoint(400, 300));
    EXPECT_EQ(box.loupe(), nullptr);
}

TEST_F(LoupeTest, WithoutASourceAPressShowsNothing) {
    QSignalSpy pressed(&box, &PictureBox::pressed);
    press(QPoint(100, 100));
    EXPECT_EQ(pressed.count(), 1);  // the window may still set one then
    EXPECT_EQ(box.loupe(), nullptr);
    release(QPoint(100, 100));
    EXPECT_EQ(platform.calls(Operation::LoadRegion), 0);
}

TEST_F(LoupeTest, ASourceSetWhenThePressComesIsShown) {
    QObject::connect(&box, &PictureBox::pressed, &box,
                     [this] { box.setSource(file, kNatural, &platform); });
    press(QPoint(100, 100));
    ASSERT_NE(settled(), nullptr);
    EXPECT_FALSE(box.loupe()->part().isNull());
    release(QPoint(100, 100));
}

TEST_F(LoupeTest, ADoubleClickIsPassedOn) {
    box.setSource(file, kNatural, &platform);
    QSignalSpy doubleClicked(&box, &PictureBox::doubleClicked);
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(50, 50),
                      box.mapToGlobal(QPointF(50, 50)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &event);
    EXPECT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(box.loupe(), nullptr);
}

// Over a progressive JPEG too large to decode at 1:1 the loupe says so instead, and asks for
// no other part as it moves.
TEST_F(LoupeTest, OverAPictureTooLargeAt1To1TheLoupeSaysSo) {
    const FileName huge = FileName::fromText(folder.filePath(QStringLiteral("huge.jpg")));
    test::writeFile(huge, test::jpegClaiming(true, 16000, 16000));
    box.setSource(huge, QSize(16000, 16000), &platform);
    press(QPoint(151, 101));
    const Loupe* loupe = settled();
    ASSERT_NE(loupe, nullptr);
    EXPECT_TRUE(loupe->part().isNull());
    EXPECT_EQ(loupe->note(), QStringLiteral("大きすぎるため等倍では表示できません"));
    moveHeld(QPoint(201, 151));
    loupe = settled();
    ASSERT_NE(loupe, nullptr);
    EXPECT_EQ(platform.calls(Operation::LoadRegion), 1);
    EXPECT_FALSE(loupe->note().isEmpty());
    release(QPoint(201, 151));
    // Over a picture it can show, the loupe has its pixels and says nothing.
    box.setSource(file, kNatural, &platform);
    press(QPoint(151, 101));
    loupe = settled();
    ASSERT_NE(loupe, nullptr);
    EXPECT_FALSE(loupe->part().isNull());
    EXPECT_TRUE(loupe->note().isEmpty());
    release(QPoint(151, 101));
}

// On a slow card the part takes seconds to read: the preview's pixels of that place stand in
// at once, enlarged and marked, until the 1:1 pixels are in.
TEST_F(LoupeTest, WhileThePartIsReadThePreviewEnlargedStandsInMarked) {
    // Gentle slopes, so that the preview's pixel tells the picture's own nearby.
    QImage gradient(kNatural, QImage::Format_RGB32);
    for (int y = 0; y < kNatural.height(); ++y) {
        for (int x = 0; x < kNatural.width(); ++x) {
            gradient.setPixel(x, y,
                              qRgb(x * 255 / kNatural.width(), y * 255 / kNatural.height(), 90));
        }
    }
    const FileName slopes = FileName::fromText(folder.filePath(QStringLiteral("slopes.jpg")));
    test::writeFile(slopes, test::jpegOf(gradient));
    const QImage whole = platform.loadPicture(slopes, [](QSize natural) { return natural; }).image;
    box.setPicture(gradient.scaled(300, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    box.setSource(slopes, kNatural, &platform);
    struct Case {
        QPoint at;
        bool withPreview;
    };
    const Case cases[] = {{{151, 101}, true}, {{31, 171}, true}, {{151, 101}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x());
        if (!c.withPreview) box.clearPicture();
        test::Gate read;
        platform.beforeOperation = [&read](Operation operation, const FileName&) {
            if (operation == Operation::LoadRegion) read.pass();
        };
        // Let go however the case ends, or the worker would hold the loupe's end.
        const test::LetGo letGo(read, platform);
        press(c.at);
        const Loupe* loupe = box.loupe();
        ASSERT_NE(loupe, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&read] { return read.reached(); }, 10000));
        EXPECT_TRUE(loupe->isLoading());
        EXPECT_TRUE(loupe->part().isNull());
        if (c.withPreview) {
            const QImage& standIn = loupe->standIn();
            ASSERT_EQ(standIn.size(), loupe->wantedRect().size());
            const QPoint middle = loupe->wantedRect().center();
            EXPECT_LE(test::largestDifference(
                          standIn.copy(standIn.width() / 2, standIn.height() / 2, 1, 1),
                          whole.copy(middle.x(), middle.y(), 1, 1)),
                      10);
            EXPECT_EQ(loupe->loadingMark(), QStringLiteral("読み込み中…"));
        } else {
            // Nothing to stand in: no mark over a black square.
            EXPECT_TRUE(loupe->standIn().isNull());
            EXPECT_TRUE(loupe->loadingMark().isEmpty());
        }
        read.open();
        settled();
        platform.beforeOperation = nullptr;
        EXPECT_FALSE(loupe->isLoading());
        EXPECT_TRUE(loupe->loadingMark().isEmpty());
        EXPECT_TRUE(loupe->standIn().isNull());
        EXPECT_LE(test::largestDifference(loupe->part(), whole.copy(loupe->partRect())), 2);
        release(c.at);
    }
}

// The loupe says when its part is in.
TEST_F(LoupeTest, DecodingDoneIsToldOnceThePartIsIn) {
    Loupe loupe(platform);
    std::vector<bool> decodingWhenTold;
    QObject::connect(&loupe, &Loupe::decodingDone, [&] {
        decodingWhenTold.push_back(loupe.isDecoding());
        EXPECT_FALSE(loupe.part().isNull());
    });
    loupe.showAt(file, kNatural, QPointF(750, 500), QPoint(300, 300));
    EXPECT_TRUE(loupe.isDecoding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loupe.isDecoding(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(decodingWhenTold, std::vector<bool>{false});
    EXPECT_EQ(loupe.partRect(), loupe.wantedRect());
}

}  // namespace
}  // namespace zubrik
