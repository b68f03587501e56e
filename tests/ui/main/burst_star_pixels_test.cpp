// SPDX-License-Identifier: MIT
// The star of a burst's sharpest frame as the list draws it, at the device pixel ratio
// QT_SCALE_FACTOR gives (1 and 2: see CMakeLists.txt): a shape of its own, not a colour.
#include <algorithm>

#include "tests/support/burst_frames.h"
#include "tests/support/test_files.h"
#include "tests/ui/window_fixture.h"
#include "ui/controls/file_list.h"

namespace zubrik {
namespace {

qreal expectedRatio() {
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

class BurstStarPixelsTest : public SortingWindowTest {
protected:
    void SetUp() override {
        SortingWindowTest::SetUp();
        // A burst of three, its sharp frame in the middle.
        for (int i = 0; i < 3; ++i) {
            test::writeFile(source + QStringLiteral("/b%1.jpg").arg(i),
                            test::burstFrame(i == 1, i));
        }
        open();
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        settle();
        files()->setCurrentRow(0);
        settle();
    }
    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    // A line as the list draws it, in device pixels, in grey: what is left of it without its
    // colours.
    QImage greyLine(int line) {
        const QImage list = files()->viewport()->grab().toImage();
        EXPECT_DOUBLE_EQ(list.devicePixelRatio(), expectedRatio());
        const qreal ratio = list.devicePixelRatio();
        const QRect at = files()->lineRect(line);
        return list
            .copy(QRect((QPointF(at.topLeft()) * ratio).toPoint(),
                        (QSizeF(at.size()) * ratio).toSize()))
            .convertToFormat(QImage::Format_Grayscale8);
    }
};

TEST_F(BurstStarPixelsTest, TheStarIsAShapeDrawnAtTheScreensOwnPixels) {
    ASSERT_DOUBLE_EQ(window->devicePixelRatioF(), expectedRatio());
    ASSERT_EQ(files()->sentMark(files()->fileNameAt(1)), QStringLiteral("★"));
    const qreal ratio = expectedRatio();
    const int starHeight = files()->fontMetrics().boundingRect(QStringLiteral("★")).height();

    struct Case {
        const char* what;
        bool selected;
    };
    const Case cases[] = {{"the line not selected", false}, {"the line selected", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files()->clearSelection();
        files()->setSelected(1, c.selected);
        files()->setSharpest(
            [this](const FileName& name) { return name == files()->fileNameAt(1); });
        files()->marksChanged();
        settle();
        const QImage starred = greyLine(1);
        // The same line without its star: whatever differs in grey is the star's.
        files()->setSharpest([](const FileName&) { return false; });
        files()->marksChanged();
        settle();
        const QImage plain = greyLine(1);
        ASSERT_EQ(starred.size(), plain.size());
        ASSERT_FALSE(starred.isNull());

        QRect ink;
        int inked = 0;
        for (int y = 0; y < starred.height(); ++y) {
            for (int x = 0; x < starred.width(); ++x) {
                if (std::abs(qGray(starred.pixel(x, y)) - qGray(plain.pixel(x, y))) < 60) continue;
                ink |= QRect(x, y, 1, 1);
                ++inked;
            }
        }
        ASSERT_GT(inked, 0) << "no star in grey";
        // At the line's right end, as tall as the font draws it at this ratio.
        EXPECT_GT(ink.left(), starred.width() / 2);
        EXPECT_GE(ink.height(), qRound(0.5 * starHeight * ratio));
        EXPECT_LE(ink.height(), starred.height());
        // A star, not a block: its points leave the corners of its box bare.
        const double filled = double(inked) / (ink.width() * ink.height());
        EXPECT_GT(filled, 0.2) << filled;
        EXPECT_LT(filled, 0.8) << filled;
        for (const QPoint corner : {ink.topLeft(), ink.topRight()}) {
            EXPECT_LT(std::abs(qGray(starred.pixel(corner)) - qGray(plain.pixel(corner))), 60);
        }
    }
}

}  // namespace
}  // namespace zubrik
