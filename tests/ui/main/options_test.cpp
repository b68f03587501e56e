// SPDX-License-Identifier: MIT
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "tests/ui/window_fixture.h"
#include "ui/check_value.h"
#include "ui/controls/wrap_button.h"

namespace zubrik {
namespace {

// Clicks the option labels and boxes and checks that box values, session and captions change as
// they should. A click on Label1 switches the move option and rewrites the mode captions, while a
// click on its box changes only the value and the session. The captions on screen and the expected
// ones are built as two lists in the same order, so one comparison covers the source frame and all
// slots.
class OptionsTest : public WindowTest {
protected:
    void clickLabel(const char* name) {
        QTest::mouseClick(find<QWidget>(QLatin1String(name)), Qt::LeftButton);
        settle();
    }
    // Gives 0 for off, 1 for on and 2 for greyed.
    int value(const char* box) { return checkValue(*find<QCheckBox>(QLatin1String(box))); }

    // The mode captions the window shows: source frame, then every slot frame and button.
    QStringList captions() {
        // The order here must stay that of modeCaptions(): the source, then frame and button for
        // each slot in turn.
        QStringList shown{find<QGroupBox>(QStringLiteral("Frame2"))->title()};
        for (int i = 0; i < kSlotCount; ++i) {
            shown << find<QGroupBox>(QStringLiteral("Frame1(%1)").arg(i))->title()
                  << find<QPushButton>(QStringLiteral("CopyCmd(%1)").arg(i))->text();
        }
        return shown;
    }
    static QStringList modeCaptions(bool move) {
        QStringList expected{move ? QStringLiteral("移動元") : QStringLiteral("コピー元")};
        // Captions number the slots from 1 but widget names from 0, so Frame1(0) is expected to
        // read コピー先(1).
        for (int i = 1; i <= kSlotCount; ++i) {
            expected
                << (move ? QStringLiteral("移動先(%1)") : QStringLiteral("コピー先(%1)")).arg(i)
                << (move ? QStringLiteral("移動実行") : QStringLiteral("ｺﾋﾟｰ実行"));
        }
        return expected;
    }
};

TEST_F(OptionsTest, Label1SwitchesTheModeAndEveryCaptionWithIt) {
    open();
    settle();
    EXPECT_EQ(captions(), modeCaptions(false));
    clickLabel("Label1");
    settle();
    EXPECT_EQ(value("Check1"), 1);
    EXPECT_TRUE(window->session().move());
    EXPECT_EQ(captions(), modeCaptions(true));
    clickLabel("Label1");
    settle();
    EXPECT_EQ(value("Check1"), 0);
    EXPECT_FALSE(window->session().move());
    EXPECT_EQ(captions(), modeCaptions(false));
    // Both clicks were on Label1, so the overwrite option must still be as it started.
    EXPECT_EQ(value("Check2"), 0);
    EXPECT_FALSE(window->session().overwrite());
}

TEST_F(OptionsTest, TransferButtonsBreakTheirCaptionBetweenWords) {
    open();
    for (int i = 0; i < kSlotCount; ++i) {
        auto* button = find<WrapButton>(QStringLiteral("CopyCmd(%1)").arg(i));
        settle();
        // The caption contains no space, so the button itself has to find the break between the
        // two words.
        EXPECT_EQ(button->captionLines(), QStringList({"ｺﾋﾟｰ", "実行"})) << i;
    }
    clickLabel("Label1");
    settle();
    for (int i = 0; i < kSlotCount; ++i) {
        auto* button = find<WrapButton>(QStringLiteral("CopyCmd(%1)").arg(i));
        settle();
        EXPECT_EQ(button->text(), QStringLiteral("移動実行"));
        // The lines must be worked out again when the caption changes, not kept from the copy
        // mode.
        EXPECT_EQ(button->captionLines(), QStringList({"移動", "実行"})) << i;
    }
}

TEST_F(OptionsTest, ClickingTheBoxItselfChangesTheValueButNoCaption) {
    open();
    auto* box = find<QCheckBox>(QStringLiteral("Check1"));
    // Without a position the click goes to the widget's middle, which can lie outside the part a
    // check box reacts to.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 8));
    settle();
    EXPECT_EQ(value("Check1"), 1);
    EXPECT_TRUE(window->session().move());
    // The session already moves, yet the captions still speak of copying, since only the label
    // rewrites them.
    EXPECT_EQ(captions(), modeCaptions(false));
}

TEST_F(OptionsTest, Label2TogglesOnlyTheClashRule) {
    open();
    clickLabel("Label2");
    settle();
    EXPECT_EQ(value("Check2"), 1);
    EXPECT_TRUE(window->session().overwrite());
    EXPECT_EQ(value("Check1"), 0);
    EXPECT_FALSE(window->session().move());
    EXPECT_EQ(captions(), modeCaptions(false));
    clickLabel("Label2");
    settle();
    EXPECT_EQ(value("Check2"), 0);
}

TEST_F(OptionsTest, AGreyedBoxCountsAsOffAndIsSwitchedOn) {
    open();
    for (const char* name : {"Check1", "Check2"}) {
        // Switched on first, so that greying has something to turn off; going straight to 2 would
        // leave the options off all along.
        setCheckValue(*find<QCheckBox>(QLatin1String(name)), 1);
        setCheckValue(*find<QCheckBox>(QLatin1String(name)), 2);
    }
    // Greyed after being on: the options are off again.
    settle();
    EXPECT_FALSE(window->session().move());
    EXPECT_FALSE(window->session().overwrite());
    clickLabel("Label1");
    settle();
    clickLabel("Label2");
    settle();
    // One click takes a greyed box from 2 to 1, not to 0, because greyed counts as off.
    EXPECT_EQ(value("Check1"), 1);
    EXPECT_EQ(value("Check2"), 1);
    EXPECT_EQ(captions(), modeCaptions(true));
}

}  // namespace
}  // namespace zubrik
