// SPDX-License-Identifier: MIT
// The message box and the end of the process, the two operations that reach the user.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/real_platform.h"

namespace zubrik {
namespace {

// Checks two calls on RealPlatform that cannot be tested by simply calling them. The message box
// is inspected and answered by a timer set before the call, and the results are compared once the
// call returns. The process end runs in a death test, judged by its exit code and its stderr.
TEST(MessageBoxTest, ShowsTheTextUnderTheTitleWithOneOkButtonAndNoIcon) {
    RealPlatform platform;
    QString title;
    QString text;
    QList<QAbstractButton*> buttons;
    // Starts as a value the test does not expect, so a box that was never inspected cannot pass as
    // one without an icon.
    QMessageBox::Icon icon = QMessageBox::Critical;
    bool applicationModal = false;
    QTimer dismiss;
    dismiss.setInterval(10);
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A tick that comes before the box is up does nothing, and the next one looks again 10 ms
        // later.
        if (box == nullptr) return;
        dismiss.stop();
        title = box->windowTitle();
        text = box->text();
        buttons = box->buttons();
        icon = box->icon();
        applicationModal = box->windowModality() == Qt::ApplicationModal;
        box->button(QMessageBox::Ok)->click();
    });
    dismiss.start();

    platform.messageBox(nullptr, QStringLiteral("イメージファイルが異常です"));

    EXPECT_EQ(title, "Zubrik");
    EXPECT_EQ(text, QStringLiteral("イメージファイルが異常です"));
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_TRUE(applicationModal);
}

void sayItRan() { std::fputs("exit handlers ran", stderr); }

TEST(EndDeathTest, EndsTheProcessAtOnceWithoutRunningExitHandlers) {
    RealPlatform platform;
    // The pattern "^$" demands an empty stderr, so the text of either fputs fails the test.
    EXPECT_EXIT(
        {
            std::atexit(sayItRan);
            platform.end();
            std::fputs("went on after the end", stderr);
        },
        testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace zubrik
