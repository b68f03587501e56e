// SPDX-License-Identifier: MIT
// The large view and the loupe at device pixel ratio 2: decoded at the device's pixels, and at
// 1:1 one picture pixel to one device pixel, half a logical pixel.
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/view_pictures.h"
#include "ui/controls/picture_box.h"
#include "ui/large_view/large_view.h"
#include "ui/large_view/loupe.h"

namespace zubrik {
namespace {

// A 2400 x 1600 JPEG is written for each test and shown in a window at ratio 2, then sizes and
// positions are checked in both logical and device pixels. Decoding runs in the background, so a
// test waits for isDecoding() to end and lets events run before it looks at pixels.
class LargeViewHiDpiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        file = FileName::fromText(folder.filePath(QStringLiteral("a.jpg")));
        test::writeFile(file, test::jpegOf(test::waves(2400, 1600)));
    }

    QTemporaryDir folder;
    FileName file;
    RecordingPlatform platform;
};

TEST_F(LargeViewHiDpiTest, TheViewDecodesAtDevicePixelsAndShows1To1InThem) {
    LargeView view(platform);
    view.resize(600, 400);
    view.show();
    ASSERT_EQ(view.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    view.showFile(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isDecoding(); }, 20000));
    QCoreApplication::processEvents();
    // 600 x 400 logical pixels at ratio 2.
    EXPECT_EQ(view.deviceSize(), QSize(1200, 800));
    EXPECT_EQ(view.fittedPicture().size(), QSize(1200, 800));
    EXPECT_EQ(view.pictureRect(), QRectF(0, 0, 600, 400));

    // The fitted picture has half the natural size in device pixels, so this point is device pixel
    // (600, 400) and picture pixel (1200, 800).
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isDecoding(); }, 20000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.isActualSize());
    EXPECT_EQ(view.centre(), QPointF(1200, 800));
    // 2400 picture pixels across take 1200 logical pixels.
    EXPECT_EQ(view.pictureRect(), QRectF(300 - 600, 200 - 400, 1200, 800));
    const QRect part = view.actualPartRect();
    // The view spans 1200 x 800 picture pixels around (1200, 800), so its corner is at (600, 400).
    EXPECT_TRUE(part.contains(QRect(600, 400, 1200, 800)));
    const QImage whole = platform.loadPicture(file, [](QSize natural) { return natural; }).image;
    EXPECT_LE(test::largestDifference(view.actualPart(), whole.copy(part)), 2);
}

TEST_F(LargeViewHiDpiTest, TheLoupeCoversTwiceItsLogicalSideInPicturePixels) {
    PictureBox box;
    box.resize(240, 160);  // a tenth of the picture
    box.show();
    box.setSource(file, QSize(2400, 1600), &platform);
    const QPointF at(120, 80);
    // Only a press is sent: the loupe is looked at while the button is still held.
    QMouseEvent press(QEvent::MouseButtonPress, at, box.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &press);
    const Loupe* loupe = box.loupe();
    ASSERT_NE(loupe, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loupe->isDecoding(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(loupe->wantedRect().size(), QSize(2 * Loupe::kSide, 2 * Loupe::kSide));
    EXPECT_EQ(loupe->part().size(), loupe->partRect().size());
    // Box pixel 120 covers picture pixels 1200 to 1209, with the middle at 1205; likewise 80 gives
    // 805. QRect::center() rounds down for even sizes, so one is added.
    EXPECT_EQ(loupe->wantedRect().center() + QPoint(1, 1), QPoint(1205, 805));
}

}  // namespace
}  // namespace zubrik
