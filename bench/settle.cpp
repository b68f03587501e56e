// SPDX-License-Identifier: MIT
#include "bench/settle.h"

#include <QApplication>

#include "bench/measure.h"
#include "ui/main/form1.h"

namespace zubrik::bench {

namespace {

// Waits on the window by running the application's events on the calling thread until a condition
// holds or time runs out.
constexpr double kWaitLimitMs = 300000;

}  // namespace

bool runUntil(const std::function<bool()>& done) {
    const Clock::time_point start = Clock::now();
    // The condition is asked first, so one that already holds returns true without running events.
    while (!done()) {
        if (millisecondsSince(start) > kWaitLimitMs) return false;
        QApplication::processEvents();
    }
    return true;
}

bool untilPictureShown(Form1& window) {
    const bool shown = runUntil([&window] { return window.state().picLoaded; });
    // The picture arrived; its repaint comes with the next events.
    QApplication::processEvents();
    return shown;
}

bool untilSettled(Form1& window) {
    const bool settled =
        runUntil([&window] { return window.settled() && window.state().picLoaded; });
    QApplication::processEvents();
    // The result is the one from before the extra events.
    return settled;
}

}  // namespace zubrik::bench
