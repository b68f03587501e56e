// SPDX-License-Identifier: MIT
// The edit menu's option that sends RAW and XMP files with their picture, through the window.
#include <QAction>
#include <QMenu>

#include "tests/ui/window_fixture.h"

namespace zubrik {
namespace {

class RawFilesTest : public SortingWindowTest {
protected:
    QAction* companionsItem() { return find<QAction>(QStringLiteral("M_Edit_Companions")); }
};

TEST_F(RawFilesTest, TheEditMenuHasTheCompanionsOptionOffAtStart) {
    open();
    QAction* item = companionsItem();
    ASSERT_NE(item, nullptr);
    auto* edit = find<QMenu>(QStringLiteral("M_Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->actions().contains(item));
    EXPECT_EQ(item->text(), QStringLiteral("RAW・XMPも一緒に送る(&R)"));
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(window->session().withCompanions());
    // Each switch is the session's at once.
    for (const bool on : {true, false, true}) {
        item->trigger();
        settle();
        EXPECT_EQ(item->isChecked(), on);
        EXPECT_EQ(window->session().withCompanions(), on);
    }
}

}  // namespace
}  // namespace zubrik
