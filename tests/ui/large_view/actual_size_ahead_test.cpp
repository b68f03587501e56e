// SPDX-License-Identifier: MIT
// Z before the finger lifts: once the view has been at 1:1, the part a Z is likely to ask for
// is decoded while the view is idle, and Z shows it sharp at once, the picture's own pixels.
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/view_pictures.h"
#include "ui/large_view/large_view.h"

namespace zubrik {
namespace {

constexpr QSize kView(600, 400);
constexpr QSize kNatural(1800, 1200);

class ActualSizeAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        first = write(QStringLiteral("first.jpg"), 1);
        next = write(QStringLiteral("next.jpg"), 2);
        view.resize(kView);
        view.show();
        QTest::mouseMove(&view, QPoint(-10, -10));  // the cursor off the view
    }

    FileName write(const QString& name, int shift) {
        const QImage image = test::waves(kNatural.width() + shift * 7, kNatural.height())
                                 .copy(QRect(QPoint(shift * 7, 0), kNatural));
        FileName file = FileName::fromText(folder.filePath(name));
        test::writeFile(file, test::jpegOf(image));
        return file;
    }

    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view.isDecoding(); }, 20000));
        QCoreApplication::processEvents();
    }

    void show(const FileName& file) {
        view.showFile(file, platform.pictureIdentity(file));
        settle();
    }

    QImage whole(const FileName& file) {
        return platform.loadPicture(file, [](QSize natural) { return natural; }).image;
    }

    // The part on screen covers what the view shows at 1:1.
    bool sharp() const {
        const QRect visible(QPoint(int(view.centre().x()) - kView.width() / 2,
                                   int(view.centre().y()) - kView.height() / 2),
                            kView);
        return !view.actualPart().isNull() && view.actualPartRect().contains(visible);
    }

    QTemporaryDir folder;
    RecordingPlatform platform;
    LargeView view{platform};
    FileName first;
    FileName next;
};

TEST_F(ActualSizeAheadTest, ZShowsThePartDecodedAheadSharpAtOnce) {
    enum class Way { KeyAtTheMiddle, ClickWhereTheLastWas };
    struct Case {
        const char* what;
        QPoint lastClick;  // where the view was last put to 1:1, on the first file
        Way way;
        QPointF centre;  // the natural point Z shows at the middle of the view
    };
    const Case cases[] = {
        {"Z at the middle, the last point the middle", {300, 200}, Way::KeyAtTheMiddle, {900, 600}},
        {"a click where the last one was", {150, 100}, Way::ClickWhereTheLastWas, {450, 300}},
        {"Z at the middle after a click elsewhere", {150, 100}, Way::KeyAtTheMiddle, {900, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(first);
        // The view put to 1:1 at a point and back, as a user judging the focus does.
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, c.lastClick);
        settle();
        ASSERT_TRUE(view.isActualSize());
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, c.lastClick);
        ASSERT_FALSE(view.isActualSize());
        show(next);
        const int regions = platform.calls(Operation::LoadRegion, next);
        if (c.way == Way::KeyAtTheMiddle) {
            QTest::mouseMove(&view, QPoint(-10, -10));
            QTest::keyClick(&view, Qt::Key_Z);
        } else {
            QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, c.lastClick);
        }
        // No event has run since: the part was there before the key.
        ASSERT_TRUE(view.isActualSize());
        EXPECT_EQ(view.centre(), c.centre);
        EXPECT_TRUE(sharp());
        EXPECT_LE(
            test::largestDifference(view.actualPart(), whole(next).copy(view.actualPartRect())), 2);
        EXPECT_GE(
            test::largestDifference(view.actualPart(), whole(next).copy(view.actualPartRect())), 0);
        settle();
        EXPECT_EQ(platform.calls(Operation::LoadRegion, next), regions);
        QTest::keyClick(&view, Qt::Key_Z);
        settle();
    }
}

TEST_F(ActualSizeAheadTest, NothingIsDecodedAheadAt1To1UntilTheViewHasBeenThere) {
    show(first);
    show(next);
    EXPECT_EQ(platform.calls(Operation::LoadRegion), 0);
    // The first Z decodes its part then, the fitted picture enlarged standing in meanwhile.
    QTest::keyClick(&view, Qt::Key_Z);
    EXPECT_TRUE(view.isActualSize());
    EXPECT_FALSE(sharp());
    settle();
    EXPECT_TRUE(sharp());
    // Once back, the parts ahead of the file shown are within the view's bound: the fitted
    // picture and two parts of the view and its margin.
    QTest::keyClick(&view, Qt::Key_Z);
    settle();
    const qint64 viewBytes = qint64(kView.width()) * kView.height() * 4;
    EXPECT_LE(view.heldBytes(), viewBytes + 2 * viewBytes * 121 / 100);
}

}  // namespace
}  // namespace zubrik
