// SPDX-License-Identifier: MIT
// The large view: fitted at its size, 1:1 around a point with the picture's own pixels,
// panned by keys and drags, closed by Space and Esc, the sorting keys passed on.
#include <QCursor>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "tests/support/jpeg_bytes.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/view_pictures.h"
#include "ui/large_view/large_view.h"

namespace zubrik {
namespace {

// Generated pictures are saved as JPEG, opened in a real window of this size and driven by
// simulated keys and mouse. Decodes run in the background: state such as centre() can be checked
// straight after an input, but pixels only after settle(). Pixel checks compare the part the view
// decoded with the same rectangle of the whole file, allowing small differences between the two
// decodes. The positions expected take one logical pixel as one device pixel.
constexpr QSize kView(600, 400);

class LargeViewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // JPEG loses detail, so later checks compare with what the file decodes to, not with the image
    // passed in.
    FileName write(const QString& name, const QImage& image) {
        FileName file = FileName::fromText(folder.filePath(name));
        test::writeFile(file, test::jpegOf(image));
        return file;
    }

    // A view of a known size, shown, with the file fitted in it.
    void open(const FileName& file) {
        // The size is set before the file is asked for, so the decode is fitted to 600 x 400.
        view.resize(kView);
        view.show();
        view.showFile(file);
        settle();
    }

    // Waits until no decode is left and the view shows what it was last asked for.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view.isDecoding(); }, 20000));
        QCoreApplication::processEvents();
    }

    // The callback turns the natural size into the size to decode at; returning it unchanged gives
    // every pixel of the picture.
    QImage whole(const FileName& file) {
        return platform.loadPicture(file, [](QSize natural) { return natural; }).image;
    }

    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&view, Qt::Key(code), modifiers);
    }

    QTemporaryDir folder;
    RecordingPlatform platform;
    // Declared last and so destroyed first, while the platform and the folder it works with still
    // exist.
    LargeView view{platform};
};

TEST_F(LargeViewTest, APictureIsDecodedFittedToTheViewAndCentredInIt) {
    struct Case {
        QSize natural;
        QRectF shown;
    };
    // A picture is shrunk by its tighter side and centred. 1200 x 400 is halved to 600 x 200,
    // leaving 100 above and below. 400 x 1200 is cut to a third, 133 x 400, leaving (600 - 133) /
    // 2 = 233.5 on either side.
    const Case cases[] = {
        {{1200, 800}, {0, 0, 600, 400}},
        {{1200, 400}, {0, 100, 600, 200}},
        {{400, 1200}, {233.5, 0, 133, 400}},
        {{300, 200}, {150, 100, 300, 200}},  // never enlarged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.natural.width());
        const FileName file =
            write(QStringLiteral("%1x%2.jpg").arg(c.natural.width()).arg(c.natural.height()),
                  test::waves(c.natural.width(), c.natural.height()));
        open(file);
        EXPECT_EQ(view.naturalSize(), c.natural);
        // Decoded at the size shown, not larger.
        EXPECT_EQ(view.fittedPicture().size(), c.shown.size().toSize());
        EXPECT_EQ(view.pictureRect(), c.shown);
        EXPECT_FALSE(view.isActualSize());
    }
    // Fitting needs whole pictures; regions are for 1:1.
    EXPECT_EQ(platform.calls(Operation::LoadRegion), 0);
}

TEST_F(LargeViewTest, DecodesRunOffTheGuiThread) {
    // Atomic because the hook below may run on a decoding thread while the test's own thread
    // waits.
    std::atomic<int> onGuiThread = 0;
    std::atomic<int> decodes = 0;
    QThread* gui = QThread::currentThread();
    platform.beforeOperation = [&](Operation operation, const FileName&) {
        if (operation != Operation::LoadPicture && operation != Operation::LoadRegion) return;
        ++decodes;
        if (QThread::currentThread() == gui) ++onGuiThread;
    };
    open(write(QStringLiteral("a.jpg"), test::waves(1200, 800)));
    key(Qt::Key_Z);
    settle();
    // The hook refers to locals of this test, and the platform outlives them.
    platform.beforeOperation = nullptr;
    // One decode for the fitted picture and one for 1:1. Without this check the test would pass if
    // the hook never saw a decode.
    EXPECT_GE(decodes.load(), 2);
    EXPECT_EQ(onGuiThread.load(), 0);
}

TEST_F(LargeViewTest, ZShowsThePicturesOwnPixelsAt1To1AndZAgainFits) {
    const FileName file = write(QStringLiteral("a.jpg"), test::waves(1500, 1000));
    open(file);
    QTest::mouseMove(&view, QPoint(-10, -10));  // the cursor off the view: the middle is taken
    key(Qt::Key_Z);
    settle();
    ASSERT_TRUE(view.isActualSize());
    EXPECT_EQ(view.centre(), QPointF(750, 500));
    // One picture pixel to one device pixel: the view shows 600 x 400 of the picture.
    EXPECT_EQ(view.pictureRect(), QRectF(300 - 750, 200 - 500, 1500, 1000));
    const QRect part = view.actualPartRect();
    // Half the view is 300 x 200, so the visible corner is at (750 - 300, 500 - 200).
    EXPECT_TRUE(part.contains(QRect(450, 300, 600, 400)));
    EXPECT_EQ(view.actualPart().size(), part.size());
    EXPECT_LE(test::largestDifference(view.actualPart(), whole(file).copy(part)), 2);
    // A negative result would also satisfy the upper bound above, so it is ruled out here.
    EXPECT_GE(test::largestDifference(view.actualPart(), whole(file).copy(part)), 0);
    EXPECT_EQ(platform.calls(Operation::LoadRegion), 1);

    // No settle() follows: going back to the fitted picture takes effect within the key press.
    key(Qt::Key_Z);
    EXPECT_FALSE(view.isActualSize());
    EXPECT_TRUE(view.actualPart().isNull());
    EXPECT_EQ(view.pictureRect(), QRectF(0, 0, 600, 400));
}

// Z from the keyboard zooms where the pointer points only once the hand has moved it over the
// view; a pointer merely left there (in a corner, say) gives the middle.
TEST_F(LargeViewTest, ZFromTheKeyboardZoomsAtThePointerOnlyOnceItWasMovedOverTheView) {
    const FileName file = write(QStringLiteral("a.jpg"), test::waves(1500, 1000));
    const QPoint corner(10, 10);
    // The pointer is there before the view opens under it.
    view.move(0, 0);
    QCursor::setPos(corner);
    open(file);
    const QPoint at = view.mapFromGlobal(QCursor::pos());  // past the window's frame, if any
    ASSERT_TRUE(view.pictureRect().contains(at));
    key(Qt::Key_Z);
    settle();
    ASSERT_TRUE(view.isActualSize());
    EXPECT_EQ(view.centre(), QPointF(750, 500));
    key(Qt::Key_Z);
    const QPoint aimed(360, 240);  // a point whose 1:1 view stays inside the picture
    QTest::mouseMove(&view, aimed);
    key(Qt::Key_Z);
    settle();
    ASSERT_TRUE(view.isActualSize());
    // 600 x 400 shows 1500 x 1000: 2.5 picture pixels to a view pixel.
    EXPECT_NEAR(view.centre().x(), aimed.x() * 2.5, 3);
    EXPECT_NEAR(view.centre().y(), aimed.y() * 2.5, 3);
}

TEST_F(LargeViewTest, AClickShows1To1CentredOnThePointClickedAndAnotherClickFits) {
    const FileName file = write(QStringLiteral("a.jpg"), test::waves(2400, 1600));
    struct Case {
        QPoint click;    // on the fitted picture, at a quarter of the natural size
        QPointF centre;  // kept inside the picture
    };
    // Click positions are multiplied by 4. (10, 10) would give (40, 40), but the centre stays at
    // least half a view from the edges, so it becomes (300, 200). (590, 390) would give (2360,
    // 1560) and is held at (2400 - 300, 1600 - 200).
    const Case cases[] = {
        {{300, 200}, {1200, 800}},
        {{150, 100}, {600, 400}},
        {{10, 10}, {300, 200}},  // near the corner: the view stays on the picture
        {{590, 390}, {2100, 1400}},
    };
    open(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click.x());
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, c.click);
        ASSERT_TRUE(view.isActualSize());
        EXPECT_EQ(view.centre(), c.centre);
        settle();
        const QRect part = view.actualPartRect();
        EXPECT_TRUE(part.contains(QRect((c.centre - QPointF(300, 200)).toPoint(), kView)));
        EXPECT_LE(test::largestDifference(view.actualPart(), whole(file).copy(part)), 2);
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
        EXPECT_FALSE(view.isActualSize());
    }
}

TEST_F(LargeViewTest, ArrowsAndDragsPanAt1To1AndStopAtThePicturesEdges) {
    const FileName file = write(QStringLiteral("a.jpg"), test::waves(1500, 1000));
    open(file);
    QTest::mouseMove(&view, QPoint(-10, -10));
    key(Qt::Key_Z);
    settle();
    QSignalSpy steps(&view, &LargeView::stepAsked);
    // An eighth of the view a key.
    struct Step {
        int key;
        QPointF centre;
    };
    // 600 / 8 = 75 across and 400 / 8 = 50 down; the four steps lead back to the start.
    const Step walk[] = {
        {Qt::Key_Right, {825, 500}},
        {Qt::Key_Down, {825, 550}},
        {Qt::Key_Left, {750, 550}},
        {Qt::Key_Up, {750, 500}},
    };
    for (const Step& step : walk) {
        key(step.key);
        EXPECT_EQ(view.centre(), step.centre);
    }
    EXPECT_EQ(steps.count(), 0);  // at 1:1 Up and Down pan, they do not step
    // Twenty steps would move 1500 pixels, but the centre stops at 300, where the view's left edge
    // meets the picture's.
    for (int i = 0; i < 20; ++i) key(Qt::Key_Left);
    EXPECT_EQ(view.centre(), QPointF(300, 500));

    // The picture follows the hand.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    // The hand moves by (-100, -50), so the centre moves the other way, from (300, 500) to (400,
    // 550).
    QTest::mouseMove(&view, QPoint(200, 150));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_TRUE(view.isActualSize());  // a drag is no click
    EXPECT_EQ(view.centre(), QPointF(400, 550));
    settle();
    // The part decoded follows, and still has the picture's pixels there.
    const QRect part = view.actualPartRect();
    EXPECT_TRUE(part.contains(QRect(100, 350, 600, 400)));
    EXPECT_LE(test::largestDifference(view.actualPart(), whole(file).copy(part)), 2);
}

TEST_F(LargeViewTest, SpaceAndEscCloseTheView) {
    const FileName file = write(QStringLiteral("a.jpg"), test::waves(1200, 800));
    // The same view is opened again for the second key. Both keys are pressed at 1:1 and must
    // close the view, not just return it to the fitted picture.
    for (const int closing : {int(Qt::Key_Space), int(Qt::Key_Escape)}) {
        open(file);
        key(Qt::Key_Z);
        settle();
        QSignalSpy closed(&view, &LargeView::closed);
        key(closing);
        EXPECT_FALSE(view.isVisible());
        EXPECT_EQ(closed.count(), 1);
        // Nothing is kept once it is closed.
        EXPECT_EQ(view.heldBytes(), 0);
    }
}

TEST_F(LargeViewTest, TheSortingKeysArePassedOnNotHandled) {
    open(write(QStringLiteral("a.jpg"), test::waves(1200, 800)));
    QSignalSpy transfers(&view, &LargeView::transferAsked);
    QSignalSpy steps(&view, &LargeView::stepAsked);
    QSignalSpy undos(&view, &LargeView::undoAsked);
    // Relies on the digit keys having consecutive codes. The signal carries the index from 0, so
    // key 1 sends 0 and the keypad's 3 sends 2.
    for (int i = 0; i < 5; ++i) key(Qt::Key_1 + i);
    key(Qt::Key_3, Qt::KeypadModifier);
    ASSERT_EQ(transfers.count(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(transfers.at(i).at(0).toInt(), i);
    EXPECT_EQ(transfers.at(5).at(0).toInt(), 2);
    // While the picture is fitted, Down asks for the next file with 1 and Up for the previous one
    // with -1.
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    ASSERT_EQ(steps.count(), 2);
    EXPECT_EQ(steps.at(0).at(0).toInt(), 1);
    EXPECT_EQ(steps.at(1).at(0).toInt(), -1);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos.count(), 1);
    EXPECT_FALSE(view.isActualSize());  // Ctrl+Z is not Z
    EXPECT_TRUE(view.isVisible());
}

// A held key repeats: a transfer or an undo happens once, while Up and Down go on stepping.
TEST_F(LargeViewTest, AHeldKeyTransfersOrUndoesOnceAndStepsOnRepeating) {
    open(write(QStringLiteral("a.jpg"), test::waves(1200, 800)));
    QSignalSpy transfers(&view, &LargeView::transferAsked);
    QSignalSpy steps(&view, &LargeView::stepAsked);
    QSignalSpy undos(&view, &LargeView::undoAsked);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QSignalSpy& spy;
        int count;
    };
    const Case cases[] = {
        {Qt::Key_1, Qt::NoModifier, transfers, 1},
        {Qt::Key_5, Qt::KeypadModifier, transfers, 1},
        {Qt::Key_Z, Qt::ControlModifier, undos, 1},
        {Qt::Key_Down, Qt::NoModifier, steps, 4},
    };
    for (const Case& held : cases) {
        SCOPED_TRACE(held.key);
        held.spy.clear();
        const auto key = static_cast<Qt::Key>(held.key);
        QTest::keyPress(&view, key, held.modifiers);
        for (int repeat = 0; repeat < 3; ++repeat) {
            QTest::simulateEvent(&view, true, key, held.modifiers, QString(), true);
        }
        QTest::keyRelease(&view, key, held.modifiers);
        EXPECT_EQ(held.spy.count(), held.count);
    }
}

TEST_F(LargeViewTest, TheLatestFileShownWinsOverOnesStillDecoding) {
    QImage redImage(1200, 800, QImage::Format_RGB32);
    redImage.fill(qRgb(255, 0, 0));
    const FileName red = write(QStringLiteral("red.jpg"), redImage);
    QImage blueImage(1200, 800, QImage::Format_RGB32);
    blueImage.fill(qRgb(0, 0, 255));
    const FileName blue = write(QStringLiteral("blue.jpg"), blueImage);
    view.resize(kView);
    view.show();
    // Four requests in a row without the event loop running, so the later ones arrive before any
    // result can be shown.
    view.showFile(red);
    view.showFile(blue);
    view.showFile(red);
    view.showFile(blue);
    settle();
    EXPECT_EQ(view.file(), blue);
    const QRgb middle = view.fittedPicture().pixel(300, 200);
    // JPEG may change the flat colour slightly, so the bounds leave some room while still telling
    // blue from red.
    EXPECT_GT(qBlue(middle), 240);
    EXPECT_LT(qRed(middle), 15);
    // The one running finishes; the ones between it and the last are never decoded.
    EXPECT_LE(platform.calls(Operation::LoadPicture), 2);
}

TEST_F(LargeViewTest, At1To1TheNextFileIsShownAtTheSamePlace) {
    const FileName first = write(QStringLiteral("a.jpg"), test::waves(1500, 1000));
    const FileName second = write(QStringLiteral("b.jpg"), test::waves(3000, 2000));
    open(first);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));  // (375, 250)
    settle();
    view.showFile(second);
    settle();
    EXPECT_TRUE(view.isActualSize());
    // The place is kept as a share of the picture: 375 of 1500 is a quarter, and a quarter of 3000
    // is 750; 250 of 1000 gives 500 of 2000.
    EXPECT_EQ(view.centre(), QPointF(750, 500));
    const QRect part = view.actualPartRect();
    EXPECT_TRUE(part.contains(QRect(450, 300, 600, 400)));
    EXPECT_LE(test::largestDifference(view.actualPart(), whole(second).copy(part)), 2);
}

TEST_F(LargeViewTest, WhatTheViewHoldsStaysUnderFourTimesItsPixels) {
    const FileName file = write(QStringLiteral("a.jpg"), test::waves(4000, 3000));
    open(file);
    // Four views' worth at 4 bytes a pixel: 4 x 600 x 400 x 4 = 3,840,000 bytes. The whole picture
    // would take 48,000,000, so holding it would fail at once.
    const qint64 bound = 4 * qint64(view.deviceSize().width()) * view.deviceSize().height() * 4;
    EXPECT_LE(view.heldBytes(), bound);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    settle();
    // Moves right and down by turns, so new parts are needed again and again; the bound must hold
    // after each, not just at the end.
    for (int i = 0; i < 12; ++i) {
        key(i % 2 == 0 ? Qt::Key_Right : Qt::Key_Down);
        settle();
        EXPECT_LE(view.heldBytes(), bound);
        // The part decoded is the view and its margin, never the picture.
        EXPECT_LE(view.actualPart().width(), 660);
        EXPECT_LE(view.actualPart().height(), 440);
    }
}

TEST_F(LargeViewTest, TheStatusTextIsShownOverThePicture) {
    open(write(QStringLiteral("a.jpg"), test::waves(1200, 800)));
    auto* status = view.findChild<QLabel*>(QStringLiteral("LargeViewStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isVisible());
    view.setStatus(QStringLiteral("IMG_0001.JPG"));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("IMG_0001.JPG"));
    // QRect::bottom() is the last row inside the rectangle, so a label flush with the lower edge
    // gives the height less one.
    EXPECT_EQ(status->geometry().bottom(), view.height() - 1);
    view.setStatus(QString());
    EXPECT_FALSE(status->isVisible());
}

TEST_F(LargeViewTest, AFileThatIsNoPictureShowsNothing) {
    const FileName broken = FileName::fromText(folder.filePath(QStringLiteral("broken.jpg")));
    test::writeFile(broken, QByteArray("no picture"));
    // A decode that fails must also end, or the wait in open() would time out.
    open(broken);
    EXPECT_TRUE(view.fittedPicture().isNull());
    EXPECT_TRUE(view.pictureRect().isEmpty());
    key(Qt::Key_Z);  // nothing to show at 1:1
    EXPECT_FALSE(view.isActualSize());
}

// A progressive JPEG whose coefficients pass their bound is not decoded at 1:1: the fitted
// picture stays, enlarged, and a note above it says why; panning asks for no other part.
TEST_F(LargeViewTest, At1To1APictureTooLargeForItKeepsTheFittedPictureAndSaysWhy) {
    const FileName huge = FileName::fromText(folder.filePath(QStringLiteral("huge.jpg")));
    test::writeFile(huge, test::jpegClaiming(true, 16000, 16000));
    open(huge);
    ASSERT_EQ(view.naturalSize(), QSize(16000, 16000));
    auto* note = view.findChild<QLabel*>(QStringLiteral("LargeViewNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    key(Qt::Key_Z);
    settle();
    ASSERT_TRUE(view.isActualSize());
    EXPECT_TRUE(view.actualPart().isNull());
    EXPECT_FALSE(view.fittedPicture().isNull());
    EXPECT_EQ(view.actualSizeNote(), QStringLiteral("大きすぎるため等倍では表示できません"));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), view.actualSizeNote());
    EXPECT_EQ(platform.calls(Operation::LoadRegion), 1);
    for (int i = 0; i < 4; ++i) key(Qt::Key_Right);
    settle();
    EXPECT_EQ(platform.calls(Operation::LoadRegion), 1);
    EXPECT_TRUE(note->isVisible());
    // Fitted again, nothing is said; another file at 1:1 is decoded.
    key(Qt::Key_Z);
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(view.actualSizeNote().isEmpty());
    key(Qt::Key_Z);
    settle();
    view.showFile(write(QStringLiteral("a.jpg"), test::waves(1500, 1000)));
    settle();
    EXPECT_FALSE(view.actualPart().isNull());
    EXPECT_FALSE(note->isVisible());
}

// The view says when no decode is left, each time with what was decoded in it.
TEST_F(LargeViewTest, DecodingDoneIsToldOnceEveryDecodeIsIn) {
    const FileName file = write(QStringLiteral("a.jpg"), test::waves(1200, 800));
    struct Told {
        bool decoding;
        bool fitted;
        bool part;
    };
    std::vector<Told> told;
    QObject::connect(&view, &LargeView::decodingDone, [&] {
        told.push_back(
            {view.isDecoding(), !view.fittedPicture().isNull(), !view.actualPart().isNull()});
    });
    open(file);
    ASSERT_FALSE(told.empty());
    EXPECT_FALSE(told.back().decoding);
    EXPECT_TRUE(told.back().fitted);
    EXPECT_FALSE(told.back().part);

    told.clear();
    key(Qt::Key_Z);
    EXPECT_TRUE(view.isDecoding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, 20000));
    settle();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told.back().decoding);
    EXPECT_TRUE(told.back().part);
}

}  // namespace
}  // namespace zubrik
