// SPDX-License-Identifier: MIT
// The overlay made on a worker answers for the picture asked for last, and is given out only
// beside the very pixels it was made of.
#include "previews/picture_peaking.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "previews/focus_peaking.h"

namespace zubrik {
namespace {

QImage squares(int width, int height, int side) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(
                x, y, ((x / side + y / side) % 2) != 0 ? qRgb(240, 240, 240) : qRgb(20, 20, 20));
        }
    }
    return picture;
}

void settle(const PeakingOverlay& overlay) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.isWorking(); }, 20000));
    QCoreApplication::processEvents();
}

TEST(PeakingOverlayTest, TheOverlayIsOfThePictureAskedForLastAndOfNoOther) {
    const QImage first = squares(200, 100, 3);
    const QImage second = squares(200, 100, 5);
    // The same pixels, but another picture: it may have been drawn on since.
    QImage lookalike = second.copy();
    struct Case {
        const char* name;
        std::vector<QImage> asked;
    };
    const Case cases[] = {
        {"one", {second}},
        {"one after another", {first, second}},
        {"again after another", {second, first, second}},
        {"dropped and asked again", {second, QImage(), second}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeakingOverlay overlay;
        for (const QImage& picture : c.asked) overlay.follow(picture);
        settle(overlay);
        EXPECT_TRUE(overlay.overlayOf(first).isNull());
        EXPECT_TRUE(overlay.overlayOf(lookalike).isNull());
        EXPECT_EQ(overlay.overlayOf(second), focusPeaking(second));
        overlay.clear();
        settle(overlay);
        EXPECT_TRUE(overlay.overlayOf(second).isNull());
    }
}

}  // namespace
}  // namespace zubrik
