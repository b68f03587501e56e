// SPDX-License-Identifier: MIT
// The fitted picture's last enlargement: as Qt's smooth scaling would have it.
#include <gtest/gtest.h>

#include "previews/enlarge.h"
#include "tests/support/view_pictures.h"

namespace zubrik {
namespace {

TEST(EnlargeTest, AnOpaquePictureIsEnlargedAsQtsSmoothScalingDoes) {
    struct Case {
        QSize from;
        QSize to;
    };
    const Case cases[] = {
        {{1500, 1000}, {1620, 1080}}, {{150, 100}, {162, 108}}, {{37, 23}, {74, 46}},
        {{40, 30}, {40, 31}},         {{1, 1}, {5, 3}},         {{9, 1}, {20, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.width());
        const QImage picture = test::waves(c.from.width(), c.from.height());
        const QImage ours = enlarged(picture, c.to);
        ASSERT_EQ(ours.size(), c.to);
        EXPECT_EQ(ours.format(), QImage::Format_RGB32);
        const QImage qts = picture.scaled(c.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int difference = test::largestDifference(ours, qts);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 3);
    }
}

// The comparison above would pass for a picture of one colour; the waves change by up to 20
// levels a pixel, so a filter off by a pixel shows.
TEST(EnlargeTest, APictureShiftedByAPixelIsToldApart) {
    const QImage picture = test::waves(150, 100);
    const QImage ours = enlarged(picture, QSize(162, 108));
    const QImage shifted =
        picture.copy(1, 0, 150, 100)
            .scaled(QSize(162, 108), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(test::largestDifference(ours, shifted), 10);
}

TEST(EnlargeTest, OtherFormatsAndShrinkingGoToQt) {
    QImage alpha = test::waves(30, 20).convertToFormat(QImage::Format_ARGB32);
    alpha.setPixel(3, 3, qRgba(10, 20, 30, 40));
    const QImage grown = enlarged(alpha, QSize(45, 30));
    EXPECT_EQ(grown, alpha.scaled(QSize(45, 30), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const QImage picture = test::waves(30, 20);
    EXPECT_EQ(enlarged(picture, QSize(15, 10)),
              picture.scaled(QSize(15, 10), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    EXPECT_EQ(enlarged(picture, picture.size()), picture);
}

}  // namespace
}  // namespace zubrik
