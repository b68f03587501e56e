// SPDX-License-Identifier: MIT
// Focus peaking in the large view, read off the painted view: P shows the strong detail of a
// sharp picture in magenta over it, none over a blurred one, at 1:1 over the part shown; it
// stays on from one picture to the next, and P again takes it away. Built into both the view's
// test runners, so it runs at device pixel ratio 1 and 2.
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "previews/focus_peaking.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/view_pictures.h"
#include "ui/large_view/large_view.h"

namespace zubrik {
namespace {

constexpr QSize kView(600, 400);

// Squares of four pixels in two colours, neither of them magenta: detail a sharp photograph has.
QImage squares(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool light = ((x / 4 + y / 4) % 2) != 0;
            picture.setPixel(x, y, light ? qRgb(240, 230, 200) : qRgb(30, 20, 60));
        }
    }
    return picture;
}

// The same out of focus.
QImage blurred(const QImage& picture) {
    return picture.scaled(picture.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

class LargeViewPeakingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        view.resize(kView);
        view.show();
    }

    FileName write(const QString& name, const QImage& image) {
        FileName file = FileName::fromText(folder.filePath(name));
        test::writeFile(file, test::jpegOf(image));
        return file;
    }

    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view.isDecoding(); }, 20000));
        QCoreApplication::processEvents();
    }

    void show(const FileName& file) {
        view.showFile(file);
        settle();
    }

    // The view's pixels of pure magenta, as painted.
    int magentaPainted() {
        const QImage painted = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < painted.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
            for (int x = 0; x < painted.width(); ++x) count += line[x] == kPeakingColour ? 1 : 0;
        }
        return count;
    }

    // The device pixels the fitted picture covers.
    int pictureDevicePixels() const {
        const qreal ratio = view.devicePixelRatioF();
        return int(view.pictureRect().width() * ratio * view.pictureRect().height() * ratio);
    }

    QTemporaryDir folder;
    RecordingPlatform platform;
    LargeView view{platform};
};

TEST_F(LargeViewPeakingTest, PMarksTheDetailOfASharpPictureAndNoneOfABlurredOne) {
    // Smaller than the view at either ratio: shown as decoded, pixel for pixel.
    const QImage sharp = squares(480, 320);
    const FileName sharpFile = write(QStringLiteral("sharp.jpg"), sharp);
    const FileName blurredFile = write(QStringLiteral("blurred.jpg"), blurred(sharp));
    show(sharpFile);
    ASSERT_EQ(magentaPainted(), 0) << "peaking is off at first";
    QTest::keyClick(&view, Qt::Key_P);
    settle();
    ASSERT_TRUE(view.isPeaking());
    struct Case {
        const char* name;
        FileName file;
        bool marked;
    };
    // On across pictures, each time of the picture on screen.
    const Case cases[] = {
        {"sharp", sharpFile, true},
        {"blurred", blurredFile, false},
        {"sharp again", sharpFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.file);
        ASSERT_EQ(view.file(), c.file);
        const int magenta = magentaPainted();
        if (c.marked) {
            EXPECT_GT(magenta, pictureDevicePixels() / 4);
            // Only over the picture: the view is black around it.
            EXPECT_LE(magenta, pictureDevicePixels());
        } else {
            EXPECT_EQ(magenta, 0);
        }
    }
    QTest::keyClick(&view, Qt::Key_P);
    settle();
    EXPECT_FALSE(view.isPeaking());
    EXPECT_EQ(magentaPainted(), 0);
}

TEST_F(LargeViewPeakingTest, At1To1TheOverlayIsOfThePartShown) {
    // Fitted, the squares shrink past what the measure calls detail; at 1:1 they are sharp.
    const QImage sharp = squares(3000, 2000);
    const FileName sharpFile = write(QStringLiteral("sharp.jpg"), sharp);
    const FileName blurredFile = write(QStringLiteral("blurred.jpg"), blurred(sharp));
    QTest::keyClick(&view, Qt::Key_P);
    struct Case {
        const char* name;
        FileName file;
        bool marked;
    };
    const Case cases[] = {{"sharp", sharpFile, true}, {"blurred", blurredFile, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.file);
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
        settle();
        ASSERT_TRUE(view.isActualSize());
        ASSERT_FALSE(view.actualPart().isNull());
        const int viewPixels = view.deviceSize().width() * view.deviceSize().height();
        if (c.marked) {
            EXPECT_GT(magentaPainted(), viewPixels / 4);
        } else {
            EXPECT_EQ(magentaPainted(), 0);
        }
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
        settle();
    }
}

}  // namespace
}  // namespace zubrik
