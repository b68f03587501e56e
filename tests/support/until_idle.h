// SPDX-License-Identifier: MIT
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace zubrik::test {

// Runs the event loop until the room is idle, looked at only when it says it became idle; a
// handler of that moment may have given it more to do, which is waited for in turn. A room
// that never says so fails the test after the limit, far beyond what it should take, rather
// than hanging it. False if the room is still busy then.
template <typename Room>
bool untilIdle(const Room& room, int limitMs = 30000) {
    const QDeadlineTimer deadline(limitMs);
    while (!room.idle()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QObject::connect(&room, &Room::becameIdle, &loop, [&room, &loop] {
            if (room.idle()) loop.quit();
        });
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace zubrik::test
