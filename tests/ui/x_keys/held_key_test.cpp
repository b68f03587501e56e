// SPDX-License-Identifier: MIT
// A key held down under a real X server, with the server's own repeat: X repeats a key as a
// release and a press with one timestamp, and the link here hands each such press over only
// after the program has taken the release in, as a busy machine does now and then.
#include <QKeyEvent>

#include <X11/keysym.h>

#include <memory>

#include "tests/ui/window_fixture.h"
#include "tests/ui/x_keys/x_keyboard.h"
#include "tests/ui/x_keys/x_session.h"
#include "ui/controls/file_list.h"
#include "ui/large_view/large_view.h"

namespace zubrik {
namespace {

using test::xSession;

// The first repeat soon after the press, then one every 60 ms: time enough for the program to
// take each release in before the next repeat comes.
constexpr int kRepeatDelayMs = 150;
constexpr int kRepeatIntervalMs = 60;
// Repeated presses that came late, before the key goes up.
constexpr int kLatePresses = 4;
// A finger lifts and presses again in far more than the server's millisecond.
constexpr unsigned long kPressAgainMs = 5;

// Tells the link each release the program has taken in, and counts the marker key's.
class ReleaseWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once at the window, before the widgets have it.
        if (event->type() == QEvent::KeyRelease && watched->isWindowType() &&
            xSession().link != nullptr) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == Qt::Key_Shift) ++markers;
            xSession().link->releaseTaken(static_cast<std::uint32_t>(key->timestamp()));
        }
        return false;
    }
    int markers = 0;
};

class HeldKeyTest : public SortingWindowTest {
protected:
    void SetUp() override {
        SortingWindowTest::SetUp();
        if (xSession().link == nullptr) GTEST_SKIP() << "no X server: " << xSession().why;
        keyboard = std::make_unique<test::XKeyboard>(xSession().serverDisplay, kRepeatDelayMs,
                                                     kRepeatIntervalMs);
        ASSERT_TRUE(keyboard->isOpen()) << keyboard->why();
        qApp->installEventFilter(&watch);
        for (int i = 0; i < 12; ++i) {
            writePicture(source + QStringLiteral("/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                         20 + i, 16, "JPEG");
        }
        open();
        chooseSlotFolder(0, target);
        settle();
        ASSERT_TRUE(
            find<DirectoryList>(QStringLiteral("dirList"))->setPath(FileName::fromText(source)));
        ASSERT_TRUE(filesListed());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        files()->setFocus();
        settle();
    }

    void TearDown() override {
        qApp->removeEventFilter(&watch);
        keyboard.reset();
        SortingWindowTest::TearDown();
    }

    FileList* files() { return find<FileList>(QStringLiteral("filList")); }
    int targetCount() const { return int(QDir(target).entryList(QDir::Files).size()); }

    // Holds the key until the server has repeated it and the link has handed kLatePresses of
    // its repeats over late, then lets it go; returns once the program has taken in every key
    // event and finished what they started.
    void hold(unsigned long keySymbol) {
        const int lateBefore = xSession().link->latePresses();
        keyboard->press(keySymbol);
        const bool repeated = test::waitUntil(
            [&] { return xSession().link->latePresses() - lateBefore >= kLatePresses; });
        keyboard->release(keySymbol);
        EXPECT_TRUE(repeated) << "the server did not repeat the key";
        // A key after it, taken in once all before it are.
        const int markers = watch.markers;
        keyboard->press(XK_Shift_L);
        keyboard->release(XK_Shift_L);
        EXPECT_TRUE(test::waitUntil([&] { return watch.markers > markers; }));
        settle();
    }

    // One press, the key up again, as quickly as a finger does it.
    void tap(unsigned long keySymbol) {
        keyboard->press(keySymbol, kPressAgainMs);
        keyboard->release(keySymbol);
        const int markers = watch.markers;
        keyboard->press(XK_Shift_L);
        keyboard->release(XK_Shift_L);
        EXPECT_TRUE(test::waitUntil([&] { return watch.markers > markers; }));
        settle();
    }

    std::unique_ptr<test::XKeyboard> keyboard;
    ReleaseWatch watch;
};

TEST_F(HeldKeyTest, AHeldTransferKeyCopiesOnePicture) {
    enum class Where { MainWindow, LargeView };
    for (const Where where : {Where::MainWindow, Where::LargeView}) {
        SCOPED_TRACE(where == Where::MainWindow ? "main window" : "large view");
        const int before = targetCount();
        if (where == Where::LargeView) {
            window->openLargeView();
            LargeView* view = window->largeViewWindow();
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(view));
            ASSERT_TRUE(test::waitUntil(
                [view] { return !view->isDecoding() && !view->fittedPicture().isNull(); }));
        }
        hold(XK_1);
        EXPECT_EQ(targetCount(), before + 1)
            << xSession().link->earlyPresses() << " repeats were handed over early";
    }
}

TEST_F(HeldKeyTest, KeysPressedOneAfterAnotherEachCountAndAHeldUndoUndoesOne) {
    for (int i = 0; i < 3; ++i) tap(XK_1);
    ASSERT_EQ(targetCount(), 3);
    keyboard->press(XK_Control_L);
    hold(XK_z);
    keyboard->release(XK_Control_L);
    settle();
    EXPECT_EQ(targetCount(), 2);
}

}  // namespace
}  // namespace zubrik
