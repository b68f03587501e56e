// SPDX-License-Identifier: MIT
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/gate.h"
#include "tests/support/wait_until.h"
#include "work/work_queue.h"

namespace zubrik {
namespace {

// What the jobs saw on their workers and what came back on the test's thread.
struct Record {
    std::mutex mutex;
    std::vector<int> ran;  // on the workers
    std::vector<int> back;
    void noteRan(int job) {
        const std::lock_guard lock(mutex);
        ran.push_back(job);
    }
    std::vector<int> ranSoFar() {
        const std::lock_guard lock(mutex);
        return ran;
    }
};

// Jobs numbered from 0; the first one held at the gate until the test lets it go.
void askFor(WorkQueue& queue, Record& record, int count, test::Gate* first = nullptr) {
    for (int i = 0; i < count; ++i) {
        queue.run<int>(
            [&record, i, first](const CancelToken&) {
                if (i == 0 && first != nullptr) first->pass();
                record.noteRan(i);
                return i * 10;
            },
            [&record](int result) { record.back.push_back(result); });
    }
}

TEST(WorkQueueTest, EachPolicyRunsWhatItShouldAndHandsResultsBackInOrder) {
    struct Case {
        const char* name;
        Waiting waiting;
        std::vector<int> ran;
        std::vector<int> back;
    };
    const std::vector<Case> cases{
        {"in order", Waiting::InOrder, {0, 1, 2, 3}, {0, 10, 20, 30}},
        // The first was running when the others came: only the newest of those runs.
        {"newest wins", Waiting::NewestWins, {0, 3}, {0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkQueue queue(c.waiting);
        Record record;
        test::Gate first;
        askFor(queue, record, 1, &first);
        ASSERT_TRUE(test::waitUntil([&] { return first.reached(); }));
        for (int i = 1; i < 4; ++i) {
            queue.run<int>(
                [&record, i](const CancelToken&) {
                    record.noteRan(i);
                    return i * 10;
                },
                [&record](int result) { record.back.push_back(result); });
        }
        EXPECT_FALSE(queue.idle());
        first.open();
        ASSERT_TRUE(test::waitUntil([&] { return queue.idle(); }));
        EXPECT_EQ(record.ranSoFar(), c.ran);
        EXPECT_EQ(record.back, c.back);
    }
}

TEST(WorkQueueTest, AResultIsNeverHandedBackInsideTheCallThatAskedForIt) {
    WorkQueue queue(Waiting::InOrder);
    bool back = false;
    queue.run([](const CancelToken&) {}, [&back] { back = true; });
    ASSERT_TRUE(queue.waitWhileBusy(std::chrono::seconds(20)));
    EXPECT_FALSE(back);  // the owner's event loop has not run yet
    ASSERT_TRUE(test::waitUntil([&] { return back; }));
}

TEST(WorkQueueTest, ACancelledJobIsToldAndItsResultNeverComes) {
    enum class Stop { TokenWhileRunning, CancelAllWhileRunning, CancelAllWhileWaiting, Drop };
    for (const Stop stop : {Stop::TokenWhileRunning, Stop::CancelAllWhileRunning,
                            Stop::CancelAllWhileWaiting, Stop::Drop}) {
        SCOPED_TRACE(static_cast<int>(stop));
        WorkQueue queue(Waiting::InOrder);
        test::Gate held;
        std::atomic<bool> sawCancel = false;
        std::atomic<int> ran = 0;
        int back = 0;
        const CancelToken token = queue.run<int>(
            [&](const CancelToken& asked) {
                held.pass();
                sawCancel = asked.cancelled();
                ++ran;
                return 1;
            },
            [&](int) { ++back; });
        const CancelToken second = queue.run<int>(
            [&](const CancelToken&) {
                ++ran;
                return 2;
            },
            [&](int) { ++back; });
        ASSERT_TRUE(test::waitUntil([&] { return held.reached(); }));
        switch (stop) {
            case Stop::TokenWhileRunning:
                token.cancel();
                break;
            case Stop::CancelAllWhileRunning:
            case Stop::CancelAllWhileWaiting:
                queue.cancelAll();
                break;
            case Stop::Drop:
                queue.dropWaiting();
                break;
        }
        held.open();
        ASSERT_TRUE(test::waitUntil([&] { return queue.idle(); }));
        QCoreApplication::processEvents();
        switch (stop) {
            case Stop::TokenWhileRunning:
                EXPECT_TRUE(sawCancel);
                EXPECT_EQ(ran, 2);
                EXPECT_EQ(back, 1);  // the second's
                break;
            case Stop::CancelAllWhileRunning:
            case Stop::CancelAllWhileWaiting:
                EXPECT_TRUE(sawCancel);
                EXPECT_EQ(ran, 1);  // the waiting one never ran
                EXPECT_EQ(back, 0);
                break;
            case Stop::Drop:
                EXPECT_FALSE(sawCancel);
                EXPECT_EQ(ran, 1);
                EXPECT_EQ(back, 1);  // the running one's still comes
                break;
        }
    }
}

TEST(WorkQueueTest, GoingTellsTheRunningJobToStopWaitsForItAndDropsTheRest) {
    test::Gate held;
    std::atomic<bool> sawCancel = false;
    std::atomic<int> ran = 0;
    int back = 0;
    auto queue = std::make_unique<WorkQueue>(Waiting::InOrder);
    std::vector<CancelToken> tokens;
    tokens.reserve(3);
    for (int i = 0; i < 3; ++i) {
        tokens.push_back(queue->run<int>(
            [&, i](const CancelToken& asked) {
                if (i == 0) {
                    held.pass();
                    sawCancel = asked.cancelled();
                }
                ++ran;
                return i;
            },
            [&](int) { ++back; }));
    }
    ASSERT_TRUE(test::waitUntil([&] { return held.reached(); }));
    // Let go only once the queue going has told the job to stop.
    std::thread release([&held, first = tokens.front()] {
        while (!first.cancelled()) std::this_thread::yield();
        held.open();
    });
    queue.reset();
    release.join();
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(ran, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(back, 0);
}

TEST(WorkQueueTest, SayingIdleOnceTheLastResultIsBack) {
    WorkQueue queue(Waiting::InOrder);
    QSignalSpy idle(&queue, &WorkQueue::becameIdle);
    test::Gate held;
    int back = 0;
    queue.run([&held](const CancelToken&) { held.pass(); }, [&back] { ++back; });
    queue.run([](const CancelToken&) {}, [&back] { ++back; });
    ASSERT_TRUE(test::waitUntil([&] { return held.reached(); }));
    EXPECT_FALSE(queue.idle());
    held.open();
    ASSERT_TRUE(test::waitUntil([&] { return back == 2 && !idle.isEmpty(); }));
    EXPECT_TRUE(queue.idle());
    QCoreApplication::processEvents();
    EXPECT_EQ(idle.count(), 1);
}

// Inside `done`: whether anything besides the result in hand is still to come.
TEST(WorkQueueTest, BusySaysWhetherMoreIsToComeBesidesTheResultHandedBackNow) {
    struct Case {
        const char* name;
        int jobs;
        bool heldSecond;  // the second job still runs while the first is handed back
        std::vector<bool> busyInside;
    };
    const std::vector<Case> cases{
        {"alone", 1, false, {false}},
        {"the next one still runs", 2, true, {true, false}},
        // Both ended before the event loop ran: the second waits to be handed back.
        {"the next one waits to be handed back", 2, false, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkQueue queue(Waiting::InOrder);
        test::Gate held;
        std::vector<bool> busyInside;
        std::vector<bool> idleInside;
        for (int i = 0; i < c.jobs; ++i) {
            queue.run(
                [&held, hold = i == 1 && c.heldSecond](const CancelToken&) {
                    if (hold) held.pass();
                },
                [&] {
                    busyInside.push_back(queue.busy());
                    idleInside.push_back(queue.idle());
                    if (c.heldSecond) held.open();
                });
        }
        EXPECT_TRUE(queue.busy());
        if (!c.heldSecond) {
            ASSERT_TRUE(queue.waitWhileBusy(std::chrono::seconds(20)));
        }
        ASSERT_TRUE(test::waitUntil([&] { return queue.idle(); }));
        EXPECT_FALSE(queue.busy());
        EXPECT_EQ(busyInside, c.busyInside);
        // idle() counts the result in hand.
        EXPECT_EQ(idleInside, std::vector<bool>(c.busyInside.size(), false));
    }
}

// A `done` that runs the event loop (a message box) lets no later result in before it ends.
TEST(WorkQueueTest, AResultThatRunsTheEventLoopIsNotOvertaken) {
    WorkQueue queue(Waiting::InOrder);
    std::vector<int> back;
    queue.run<int>(
        [](const CancelToken&) { return 1; },
        [&](int result) {
            back.push_back(result);
            // The second result is handed back meanwhile.
            test::waitUntil([&] { return queue.waitWhileBusy(std::chrono::milliseconds(1)); });
            QCoreApplication::processEvents();
            back.push_back(-result);
        });
    queue.run<int>([](const CancelToken&) { return 2; },
                   [&](int result) { back.push_back(result); });
    ASSERT_TRUE(test::waitUntil([&] { return back.size() == 3; }));
    EXPECT_EQ(back, (std::vector<int>{1, -1, 2}));
}

TEST(WorkQueueTest, SeveralWorkersRunJobsAtOnce) {
    WorkQueue queue(Waiting::InOrder, 3);
    std::atomic<int> inside = 0;
    std::atomic<int> most = 0;
    test::Gate together;
    int back = 0;
    for (int i = 0; i < 3; ++i) {
        queue.run(
            [&](const CancelToken&) {
                const int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                together.pass();
                --inside;
            },
            [&back] { ++back; });
    }
    // All three are in at once before any is let go.
    ASSERT_TRUE(test::waitUntil([&] { return inside == 3; }));
    together.open();
    ASSERT_TRUE(test::waitUntil([&] { return back == 3; }));
    EXPECT_EQ(most, 3);
}

}  // namespace
}  // namespace zubrik
