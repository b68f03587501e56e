// SPDX-License-Identifier: MIT
#pragma once

#include <QDeadlineTimer>
#include <QTest>

#include <functional>

namespace zubrik::test {

// Runs the event loop until the condition holds; false if it still does not after a limit
// far beyond what it should take, so a fault fails the test rather than hanging it.
inline bool waitUntil(const std::function<bool()>& holds, int limitMs = 20000) {
    const QDeadlineTimer deadline(limitMs);
    while (!holds()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(5);
    }
    return true;
}

}  // namespace zubrik::test
