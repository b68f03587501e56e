// SPDX-License-Identifier: MIT
// Where the large view puts a picture: fitted without enlarging, 1:1 kept on the picture.
#include <gtest/gtest.h>

#include "previews/view_geometry.h"
#include "tests/support/view_pictures.h"

namespace zubrik {
namespace {

TEST(ViewGeometryTest, APictureIsFittedInsideTheBoxWithItsShapeAndNeverEnlarged) {
    struct Case {
        QSize natural;
        QSize box;
        QSize fitted;
    };
    const Case cases[] = {
        {{6000, 4000}, {1920, 1080}, {1620, 1080}},
        {{4000, 6000}, {1920, 1080}, {720, 1080}},
        {{8000, 1000}, {1920, 1080}, {1920, 240}},
        {{1920, 1080}, {1920, 1080}, {1920, 1080}},
        {{300, 200}, {1920, 1080}, {300, 200}},
        {{20000, 1}, {1920, 1080}, {1920, 1}},
        {{0, 0}, {1920, 1080}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitInside(c.natural, c.box), c.fitted)
            << c.natural.width() << "x" << c.natural.height();
    }
}

TEST(ViewGeometryTest, AFitIsDecodedAtTheDctScaleJustBelowItWhenThatIsCloseEnough) {
    struct Case {
        QSize natural;
        QSize fitted;
        QSize decoded;
    };
    const Case cases[] = {
        {{6000, 4000}, {1620, 1080}, {1500, 1000}},  // a quarter, enlarged by 8 %
        {{6000, 4000}, {1500, 1000}, {1500, 1000}},
        {{6000, 4000}, {2000, 1333}, {2000, 1333}},  // a quarter would be a third too small
        {{6000, 4000}, {700, 467}, {700, 467}},      // an eighth is larger: the reader shrinks it
        {{1200, 800}, {600, 400}, {600, 400}},
        {{300, 200}, {300, 200}, {300, 200}},
        {{6001, 4001}, {1620, 1080}, {1500, 1000}},  // whole pixels below the scaled size
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeSizeForFit(c.natural, c.fitted), c.decoded)
            << c.natural.width() << " to " << c.fitted.width();
    }
}

TEST(ViewGeometryTest, TheCentreKeepsThePictureOverTheWholeViewOrInItsMiddle) {
    const QSize view(600, 400);
    struct Case {
        QSize natural;
        QPointF asked;
        QPointF kept;
    };
    const Case cases[] = {
        {{1200, 800}, {600, 400}, {600, 400}},
        {{1200, 800}, {10, 10}, {300, 200}},
        {{1200, 800}, {1190, 790}, {900, 600}},
        {{400, 800}, {10, 700}, {200, 600}},  // narrower than the view: in its middle across
        {{1200, 300}, {700, 10}, {700, 150}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampedCentre(c.asked, c.natural, view), c.kept);
    }
}

TEST(ViewGeometryTest, ThePartDecodedCoversTheViewWithAMarginInsideThePicture) {
    const QSize view(600, 400);
    const QSize natural(3000, 2000);
    const QPointF centre(1500, 1000);
    const QRect visible = visiblePart(centre, natural, view);
    EXPECT_EQ(visible, QRect(1200, 800, 600, 400));
    const QRect part = partToDecode(centre, natural, view);
    EXPECT_EQ(part, QRect(1170, 780, 660, 440));
    EXPECT_TRUE(part.contains(visible));
    // At a corner it is cut at the picture's edge.
    const QRect corner = partToDecode(QPointF(300, 200), natural, view);
    EXPECT_EQ(corner, QRect(0, 0, 630, 420));
}

}  // namespace
}  // namespace zubrik
