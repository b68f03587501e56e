// SPDX-License-Identifier: MIT
#include "previews/focus_peaking.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace zubrik {
namespace {

// Fine black and white squares in colour, as a sharp photograph's texture.
QImage texture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool light = ((x / 3 + y / 3) % 2) != 0;
            picture.setPixel(x, y, light ? qRgb(240, 230, 200) : qRgb(30, 20, 60));
        }
    }
    return picture;
}

// The same picture out of focus: shrunk and enlarged again smoothly.
QImage outOfFocus(const QImage& picture) {
    return picture.scaled(picture.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int peakingPixels(const QImage& overlay) {
    int count = 0;
    for (int y = 0; y < overlay.height(); ++y) {
        for (int x = 0; x < overlay.width(); ++x) {
            const QRgb pixel = overlay.pixel(x, y);
            if (pixel == kPeakingColour) {
                ++count;
            } else {
                EXPECT_EQ(qAlpha(pixel), 0) << x << "," << y << " is neither magenta nor clear";
            }
        }
    }
    return count;
}

TEST(FocusPeakingTest, SharpDetailIsMagentaAndABlurredFrameShowsNone) {
    const QImage sharp = texture(160, 120);
    const QImage blurred = outOfFocus(sharp);

    const QImage onSharp = focusPeaking(sharp);
    ASSERT_EQ(onSharp.size(), sharp.size());
    EXPECT_GT(peakingPixels(onSharp), sharp.width() * sharp.height() / 4);
    EXPECT_EQ(peakingPixels(focusPeaking(blurred)), 0);
    EXPECT_GT(sharpnessOf(sharp), 2 * sharpnessOf(blurred));
}

TEST(FocusPeakingTest, OnlyTheSharpPartOfAPictureIsMarked) {
    // A blurred frame with a sharp subject in its right half.
    QImage picture = outOfFocus(texture(160, 120));
    {
        QPainter painter(&picture);
        painter.drawImage(QPoint(80, 0), texture(80, 120));
    }
    const QImage overlay = focusPeaking(picture);
    int left = 0;
    int right = 0;
    for (int y = 0; y < overlay.height(); ++y) {
        for (int x = 0; x < overlay.width(); ++x) {
            if (overlay.pixel(x, y) == kPeakingColour) ++(x < 78 ? left : right);
        }
    }
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 80 * 120 / 4);
}

TEST(FocusPeakingTest, APictureInAnyFormatAndNone) {
    const QImage sharp = texture(64, 48);
    for (const QImage::Format format :
         {QImage::Format_RGB888, QImage::Format_ARGB32, QImage::Format_Indexed8}) {
        const QImage converted = sharp.convertToFormat(format);
        EXPECT_EQ(peakingPixels(focusPeaking(converted)), peakingPixels(focusPeaking(sharp)))
            << format;
        EXPECT_EQ(sharpnessOf(converted), sharpnessOf(sharp)) << format;
    }
    // A grey picture (a grey JPEG) is measured on its own levels.
    QImage grey(sharp.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < sharp.height(); ++y) {
        for (int x = 0; x < sharp.width(); ++x) grey.scanLine(y)[x] = qGray(sharp.pixel(x, y));
    }
    EXPECT_EQ(peakingPixels(focusPeaking(grey)), peakingPixels(focusPeaking(sharp)));
    EXPECT_EQ(sharpnessOf(grey), sharpnessOf(sharp));
    EXPECT_TRUE(focusPeaking(QImage()).isNull());
    EXPECT_EQ(sharpnessOf(QImage()), 0);
}

}  // namespace
}  // namespace zubrik
