// SPDX-License-Identifier: MIT
// Compare's pixels, read off the painted view: at 1:1 both halves show the pictures' own
// pixels at the same point of each (the same fraction of its size), also after a drag; focus
// peaking marks the sharp half and not the blurred one. Built into both the view's test
// runners, so it runs at device pixel ratio 1 and 2.
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "previews/focus_peaking.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/view_pictures.h"
#include "ui/large_view/large_view.h"

namespace zubrik {
namespace {

constexpr QSize kView(600, 400);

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

QImage blurred(const QImage& picture) {
    return picture.scaled(picture.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

class CompareViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // What the window does with the view's asks: the list's line moves, and its file is
        // shown.
        QObject::connect(&view, &LargeView::stepAsked, &view,
                         [this](int delta) { select(line + delta); });
        QObject::connect(&view, &LargeView::lineAsked, &view,
                         [this](const FileName& file, int delta) {
                             const auto at = std::find(files.begin(), files.end(), file);
                             if (at != files.end()) select(int(at - files.begin()) + delta);
                         });
        view.resize(kView);
        view.show();
    }

    void select(int wanted) {
        line = std::clamp(wanted, 0, int(files.size()) - 1);
        view.showFile(files[line], platform.pictureIdentity(files[line]));
        if (line + 1 < int(files.size())) view.decodeAhead(files[line + 1]);
    }

    void add(const QString& name, const QImage& image) {
        files.push_back(FileName::fromText(folder.filePath(name)));
        test::writeFile(files.back(), test::jpegOf(image));
    }

    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view.isDecoding(); }, 20000));
        QCoreApplication::processEvents();
    }

    void startComparing() {
        select(0);
        settle();
        ASSERT_FALSE(view.filesAhead().empty());
        QTest::keyClick(&view, Qt::Key_C);
        settle();
        ASSERT_TRUE(view.isComparing());
        ASSERT_EQ(view.comparedPicture(Comparison::Left).file(), files[0]);
        ASSERT_EQ(view.comparedPicture(Comparison::Right).file(), files[1]);
        // The halves decode ahead for themselves; the view alone lets its pictures ahead go.
        EXPECT_TRUE(view.filesAhead().empty());
    }

    QImage whole(const FileName& file) {
        return platform.loadPicture(file, [](QSize natural) { return natural; }).image;
    }

    QImage painted() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // A half's area in device pixels of the painted view.
    QRect deviceArea(Comparison::Half half) const {
        const qreal ratio = view.devicePixelRatioF();
        const QRectF area = view.halfArea(half);
        return QRectF(area.topLeft() * ratio, area.size() * ratio).toRect();
    }

    QTemporaryDir folder;
    RecordingPlatform platform;
    LargeView view{platform};
    std::vector<FileName> files;
    int line = 0;
};

TEST_F(CompareViewTest, At1To1BothHalvesShowTheirOwnPixelsAtTheSamePointAndADragMovesBoth) {
    add(QStringLiteral("a.jpg"), test::waves(1500, 1000));
    add(QStringLiteral("b.jpg"), test::waves(3000, 2000));
    startComparing();
    QTest::mouseMove(&view, QPoint(-10, -10));  // off the view: Z takes the middle
    QTest::keyClick(&view, Qt::Key_Z);
    settle();
    const qreal ratio = view.devicePixelRatioF();
    struct Step {
        const char* name;
        QPoint drag;  // logical pixels, on the right half
        QPointF fraction;
    };
    const Step steps[] = {
        {"Z", {0, 0}, {0.5, 0.5}},
        {"dragged", {-30, -20}, {0.5 + 0.01 * ratio, 0.5 + 0.01 * ratio}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.drag.isNull()) {
            const QPoint from = view.halfArea(Comparison::Right).center().toPoint();
            QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(&view, from + step.drag / 2);
            QTest::mouseMove(&view, from + step.drag);
            QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, from + step.drag);
            settle();
        }
        const QImage screen = painted();
        for (const Comparison::Half half : {Comparison::Left, Comparison::Right}) {
            SCOPED_TRACE(half == Comparison::Left ? "left" : "right");
            const ViewedPicture& picture = view.comparedPicture(half);
            ASSERT_TRUE(picture.isActualSize());
            const QSize natural = picture.naturalSize();
            const QPointF centre(step.fraction.x() * natural.width(),
                                 step.fraction.y() * natural.height());
            EXPECT_NEAR(picture.centre().x(), centre.x(), 1e-6);
            EXPECT_NEAR(picture.centre().y(), centre.y(), 1e-6);
            const QImage full = whole(files[half == Comparison::Left ? 0 : 1]);
            const QRect part = picture.actualPartRect();
            ASSERT_FALSE(picture.actualPart().isNull());
            EXPECT_LE(test::largestDifference(picture.actualPart(), full.copy(part)), 2);
            // The middle of the half, as painted, is the full decode's pixels around the point.
            const QRect area = deviceArea(half);
            const QSize block(40, 40);
            const QPoint corner = area.center() + QPoint(1, 1) - QPoint(20, 20);
            const QPoint naturalCorner = centre.toPoint() - QPoint(20, 20);
            EXPECT_LE(test::largestDifference(screen.copy(QRect(corner, block)),
                                              full.copy(QRect(naturalCorner, block))),
                      2);
        }
    }
    QTest::keyClick(&view, Qt::Key_Z);
    EXPECT_FALSE(view.comparedPicture(Comparison::Left).isActualSize());
    EXPECT_FALSE(view.comparedPicture(Comparison::Right).isActualSize());
}

TEST_F(CompareViewTest, PeakingMarksTheSharpHalfAndNotTheBlurredOne) {
    // Smaller than a half at either ratio: painted as decoded.
    const QImage sharp = squares(240, 160);
    add(QStringLiteral("sharp.jpg"), sharp);
    add(QStringLiteral("blurred.jpg"), blurred(sharp));
    startComparing();
    QTest::keyClick(&view, Qt::Key_P);
    settle();
    const auto magentaIn = [](const QImage& screen, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                count += screen.pixel(x, y) == kPeakingColour ? 1 : 0;
            }
        }
        return count;
    };
    const qreal ratio = view.devicePixelRatioF();
    const int picturePixels = int(240 * 160);
    QImage screen = painted();
    EXPECT_GT(magentaIn(screen, deviceArea(Comparison::Left)), picturePixels / 4);
    EXPECT_EQ(magentaIn(screen, deviceArea(Comparison::Right)), 0);
    EXPECT_EQ(view.halfPictureRect(Comparison::Left).width() * ratio, 240);
    // The halves' pictures change places: the overlay goes with the picture.
    QTest::keyClick(&view, Qt::Key_Up);
    settle();
    ASSERT_EQ(view.comparedPicture(Comparison::Right).file(), files[0]);
    screen = painted();
    EXPECT_GT(magentaIn(screen, deviceArea(Comparison::Right)), picturePixels / 4);
    QTest::keyClick(&view, Qt::Key_P);
    settle();
    EXPECT_EQ(magentaIn(painted(), QRect(QPoint(0, 0), view.deviceSize())), 0);
}

}  // namespace
}  // namespace zubrik
