// SPDX-License-Identifier: MIT
// Run at the device pixel ratio QT_SCALE_FACTOR gives (1 and 2: see CMakeLists.txt).
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <vector>

#include "ui/controls/slot_cue.h"

namespace zubrik {
namespace {

constexpr int kWidth = 5;  // the cue's size beside a slot's button
constexpr int kHeight = 57;

const char* nameOf(CueKind kind) {
    switch (kind) {
        case CueKind::Numbered:
            return "numbered";
        case CueKind::Replaced:
            return "replaced";
        case CueKind::ReplacedNotKept:
            return "replaced, not kept";
        case CueKind::NumbersRanOut:
            return "numbers ran out";
        case CueKind::SameContent:
            return "same content";
        case CueKind::SentBefore:
            break;
    }
    return "sent before";
}

const CueKind kKinds[] = {CueKind::Numbered,      CueKind::Replaced,    CueKind::ReplacedNotKept,
                          CueKind::NumbersRanOut, CueKind::SameContent, CueKind::SentBefore};

// The cue on a white ground, as drawn at the screen's pixel ratio.
QImage drawn(const QList<CueKind>& kinds, int height = kHeight) {
    QWidget ground;
    QPalette white = ground.palette();
    white.setColor(QPalette::Window, Qt::white);
    ground.setPalette(white);
    ground.setAutoFillBackground(true);
    ground.resize(kWidth, height);
    auto* cue = new SlotCue(&ground);
    cue->setGeometry(0, 0, kWidth, height);
    cue->setKinds(kinds);
    return ground.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool isInk(QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 3 * 255 - 60; }

std::vector<bool> inkOf(const QImage& image) {
    std::vector<bool> ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) ink.push_back(isInk(image.pixel(x, y)));
    }
    return ink;
}

TEST(SlotCue, EachKindHasAShapeOfItsOwnAtEveryPixelRatio) {
    std::vector<std::vector<bool>> shapes;
    int ratio = 0;
    for (const CueKind kind : kKinds) {
        SCOPED_TRACE(nameOf(kind));
        const QImage image = drawn({kind});
        ASSERT_EQ(image.width() % kWidth, 0);
        ratio = image.width() / kWidth;
        ASSERT_EQ(image.height(), kHeight * ratio);
        const std::vector<bool> ink = inkOf(image);
        const auto inked = std::count(ink.begin(), ink.end(), true);
        EXPECT_GT(inked, static_cast<long>(ink.size() / 5)) << "too faint to be seen";
        // Crisp at any ratio: each of the cue's own pixels is wholly ink or wholly ground.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool first = isInk(image.pixel(x * ratio, y * ratio));
                for (int dy = 0; dy < ratio; ++dy) {
                    for (int dx = 0; dx < ratio; ++dx) {
                        EXPECT_EQ(isInk(image.pixel(x * ratio + dx, y * ratio + dy)), first)
                            << "at " << x << "," << y;
                    }
                }
            }
        }
        shapes.push_back(ink);
    }
    // Told apart by the shape alone, colours aside: a fifth of the cells at least differ.
    for (std::size_t a = 0; a < shapes.size(); ++a) {
        for (std::size_t b = a + 1; b < shapes.size(); ++b) {
            std::size_t differing = 0;
            for (std::size_t i = 0; i < shapes[a].size(); ++i) {
                differing += shapes[a][i] != shapes[b][i] ? 1 : 0;
            }
            EXPECT_GE(differing * 5, shapes[a].size())
                << nameOf(kKinds[a]) << " and " << nameOf(kKinds[b]) << " look alike";
        }
    }
}

struct TogetherCase {
    QList<CueKind> kinds;
};

TEST(SlotCue, KindsThatHoldTogetherAreEachShownWholeOneBelowTheOther) {
    const TogetherCase cases[] = {
        {{CueKind::Numbered, CueKind::SentBefore}},
        {{CueKind::Replaced, CueKind::SameContent}},
        {{CueKind::ReplacedNotKept, CueKind::SentBefore}},
        {{CueKind::Numbered, CueKind::SameContent, CueKind::SentBefore}},
        {{CueKind::NumbersRanOut, CueKind::SentBefore}},
    };
    for (const TogetherCase& c : cases) {
        std::string what;
        for (const CueKind kind : c.kinds) what += std::string(nameOf(kind)) + " ";
        SCOPED_TRACE(what);
        const QImage together = drawn(c.kinds);
        const int ratio = together.width() / kWidth;
        const int count = static_cast<int>(c.kinds.size());
        constexpr int kGap = 3;
        const int partHeight = (kHeight - kGap * (count - 1)) / count;
        ASSERT_GE(partHeight, 12) << "too short to be read";
        for (int i = 0; i < count; ++i) {
            // Each part is the kind's own cue at the part's height, pixel for pixel ...
            const QImage alone = drawn({c.kinds[i]}, partHeight);
            const int top = i * (partHeight + kGap) * ratio;
            EXPECT_EQ(together.copy(0, top, together.width(), alone.height()), alone)
                << nameOf(c.kinds[i]) << " is not shown whole";
            // ... and the gap below it is bare, so that two parts read as two.
            if (i + 1 == count) continue;
            for (int y = top + alone.height(); y < top + alone.height() + kGap * ratio; ++y) {
                for (int x = 0; x < together.width(); ++x) {
                    EXPECT_FALSE(isInk(together.pixel(x, y))) << "ink in the gap at row " << y;
                }
            }
        }
    }
}

TEST(SlotCue, NoKindHidesIt) {
    SlotCue cue;
    cue.setKinds({CueKind::Numbered});
    EXPECT_FALSE(cue.isHidden());
    cue.setKinds({});
    EXPECT_TRUE(cue.isHidden());
}

struct KindsCase {
    const char* what;
    Clash clash;
    bool sameContent;
    bool sentBefore;
    QList<CueKind> kinds;
    bool notSent = false;  // the same bytes there are not sent again
};

TEST(SlotCue, TheKindsThatHoldForASlot) {
    const KindsCase cases[] = {
        {"nothing", Clash::None, false, false, {}},
        {"numbered", Clash::Numbered, false, false, {CueKind::Numbered}},
        {"replaced", Clash::Replaced, false, false, {CueKind::Replaced}},
        {"replaced, the trash still looked at",
         Clash::ReplacedUnchecked,
         false,
         false,
         {CueKind::Replaced}},
        {"replaced and lost", Clash::ReplacedNotKept, false, false, {CueKind::ReplacedNotKept}},
        {"numbers ran out", Clash::NumbersRanOut, false, false, {CueKind::NumbersRanOut}},
        {"numbered, the same bytes there",
         Clash::Numbered,
         true,
         false,
         {CueKind::Numbered, CueKind::SameContent}},
        {"sent before, nothing clashes", Clash::None, false, true, {CueKind::SentBefore}},
        {"replaced and sent before",
         Clash::Replaced,
         false,
         true,
         {CueKind::Replaced, CueKind::SentBefore}},
        {"all three",
         Clash::Numbered,
         true,
         true,
         {CueKind::Numbered, CueKind::SameContent, CueKind::SentBefore}},
        // What the clash would have done does not happen.
        {"nothing sent for the same bytes",
         Clash::Numbered,
         true,
         false,
         {CueKind::SameContent},
         true},
        {"nothing sent where numbers ran out, sent before",
         Clash::NumbersRanOut,
         true,
         true,
         {CueKind::SameContent, CueKind::SentBefore},
         true},
    };
    for (const KindsCase& c : cases) {
        SCOPED_TRACE(c.what);
        SlotForecast forecast;
        forecast.clash = c.clash;
        forecast.sameContent = c.sameContent;
        forecast.notSent = c.notSent;
        EXPECT_EQ(cueKinds(forecast, c.sentBefore), c.kinds);
    }
}

}  // namespace
}  // namespace zubrik
