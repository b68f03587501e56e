// SPDX-License-Identifier: MIT
#include "ui/controls/held_keys.h"

#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace zubrik {
namespace {

// A window that counts the key presses that reach it, and the shortcut overrides asked of it.
class KeyCounter : public QWidget {
public:
    KeyCounter() { setFocusPolicy(Qt::StrongFocus); }
    int overrides = 0;
    int presses = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) ++overrides;
        return QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

constexpr quint32 kScan1 = 10;
constexpr quint32 kScan2 = 11;
constexpr quint32 kScan6 = 15;
constexpr quint32 kScanZ = 52;

struct Step {
    const char* what;
    QEvent::Type type;  // KeyRelease, or KeyPress: its override, then the press itself
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    quint64 time;
    bool flagged;  // the window system's repeat flag
    bool taken;    // kept from the window
};

class HeldKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.setFocus();
    }

    // Sends the step as the window system does, to the window's QWindow.
    void send(const Step& step) {
        QWindow* handle = window.windowHandle();
        ASSERT_NE(handle, nullptr);
        const auto deliver = [&](QEvent::Type type) {
            QKeyEvent event(type, step.key, step.modifiers, step.scanCode, 0, 0, QString(),
                            step.flagged);
            event.setTimestamp(step.time);
            QSpontaneKeyEvent::setSpontaneous(&event);
            QCoreApplication::sendEvent(handle, &event);
        };
        if (step.type == QEvent::KeyRelease) {
            deliver(QEvent::KeyRelease);
            return;
        }
        deliver(QEvent::ShortcutOverride);
        deliver(QEvent::KeyPress);
    }

    KeyCounter window;
};

TEST_F(HeldKeysTest, OnXAPressAtTheTimeOfItsKeysReleaseIsKeptFromTheWindow) {
    const Step steps[] = {
        {"first press", QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, kScan1, 100, false, false},
        {"X's repeat", QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, kScan1, 200, false, false},
        {"X's repeat", QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, kScan1, 200, false, true},
        // Where Qt saw the repeat, its flag is left to the shortcuts and the view.
        {"flagged", QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, kScan1, 240, true, false},
        {"flagged", QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, kScan1, 240, true, false},
        {"let go", QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, kScan1, 300, false, false},
        {"pressed again", QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, kScan1, 350, false, false},
        {"another key", QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier, kScan2, 400, false, false},
        {"another key", QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, kScan1, 400, false, false},
        {"keypad", QEvent::KeyRelease, Qt::Key_2, Qt::KeypadModifier, 88, 450, false, false},
        {"keypad", QEvent::KeyPress, Qt::Key_2, Qt::KeypadModifier, 88, 450, false, true},
        {"no act", QEvent::KeyRelease, Qt::Key_6, Qt::NoModifier, kScan6, 500, false, false},
        {"no act", QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, kScan6, 500, false, false},
        {"undo", QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier, kScanZ, 600, false, false},
        {"undo", QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, kScanZ, 600, false, true},
        {"Z alone", QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, kScanZ, 700, false, false},
        {"Z alone", QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, kScanZ, 700, false, false},
        {"no time", QEvent::KeyRelease, Qt::Key_3, Qt::NoModifier, 12, 0, false, false},
        {"no time", QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, 12, 0, false, false},
    };
    new HeldKeys(&window, true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int overrides = window.overrides;
        const int presses = window.presses;
        send(step);
        if (step.type == QEvent::KeyRelease) continue;
        EXPECT_EQ(window.overrides > overrides, !step.taken);
        EXPECT_EQ(window.presses - presses, step.taken ? 0 : 1);
    }
}

TEST_F(HeldKeysTest, ElsewhereTheFlagAloneTellsARepeat) {
    new HeldKeys(&window, false);
    send({"", QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, kScan1, 200, false, false});
    send({"", QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, kScan1, 200, false, false});
    EXPECT_GT(window.overrides, 0);
    EXPECT_EQ(window.presses, 1);
}

}  // namespace
}  // namespace zubrik
