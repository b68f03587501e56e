// SPDX-License-Identifier: MIT
// Rooms taken together: idle only once each is, said once the last one became idle, and a
// room that goes or is taken out no longer counts.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "tests/support/gate.h"
#include "tests/support/until_idle.h"
#include "work/all_idle.h"
#include "work/work_queue.h"

namespace zubrik {
namespace {

enum class Act {
    Finish,  // the room's held job goes on, and the room hands its result back
    Again,   // the room is given another held job
    Leave,   // the room is taken out
    Go,      // the room is destroyed, its job let go first but not handed back
};

struct Step {
    Act act = Act::Finish;
    int room = 0;
    // Expected afterwards:
    int told = 0;  // how often the rooms together said they became idle, so far
    bool idle = false;
};

struct Case {
    const char* what = "";
    int rooms = 0;
    std::vector<Step> steps{};
};

// Rooms that are work queues, each with one job held at a gate of its own.
class Rooms {
public:
    explicit Rooms(int count) {
        for (int i = 0; i < count; ++i) {
            queues_.push_back(std::make_unique<WorkQueue>(Waiting::InOrder));
            holding_.push_back(nullptr);
            hold(i);
        }
    }
    ~Rooms() {
        for (test::Gate& gate : gates_) gate.open();
    }
    Rooms(const Rooms&) = delete;
    Rooms& operator=(const Rooms&) = delete;

    WorkQueue* room(int i) const { return queues_[static_cast<std::size_t>(i)].get(); }
    // Another job for the room, held at a gate of its own.
    void hold(int i) {
        test::Gate* gate = &gates_.emplace_back();
        holding_[static_cast<std::size_t>(i)] = gate;
        room(i)->run([gate](const CancelToken&) { gate->pass(); });
    }
    void letGo(int i) const { holding_[static_cast<std::size_t>(i)]->open(); }
    void destroy(int i) {
        letGo(i);
        queues_[static_cast<std::size_t>(i)].reset();
    }

private:
    std::list<test::Gate> gates_;  // kept until every job is done
    std::vector<test::Gate*> holding_;
    std::vector<std::unique_ptr<WorkQueue>> queues_;
};

TEST(AllIdleTest, TheRoomsAreIdleAndSaySoOnlyOnceTheLastOfThemIs) {
    const std::vector<Case> cases{
        {"no room", 0, {}},
        {"one room", 1, {{Act::Finish, 0, 1, true}}},
        {"two rooms, the first done first",
         2,
         {{Act::Finish, 0, 0, false}, {Act::Finish, 1, 1, true}}},
        {"two rooms, the second done first",
         2,
         {{Act::Finish, 1, 0, false}, {Act::Finish, 0, 1, true}}},
        {"a room busy again before the other is done",
         2,
         {{Act::Finish, 0, 0, false},
          {Act::Again, 0, 0, false},
          {Act::Finish, 1, 0, false},
          {Act::Finish, 0, 1, true}}},
        {"busy again once all were idle, and idle again",
         1,
         {{Act::Finish, 0, 1, true}, {Act::Again, 0, 1, false}, {Act::Finish, 0, 2, true}}},
        {"the last busy room goes", 2, {{Act::Finish, 0, 0, false}, {Act::Go, 1, 1, true}}},
        {"a busy room goes while another works",
         2,
         {{Act::Go, 0, 0, false}, {Act::Finish, 1, 1, true}}},
        // Once out, what it says counts no more.
        {"the last busy room is taken out",
         2,
         {{Act::Finish, 0, 0, false}, {Act::Leave, 1, 1, true}, {Act::Finish, 1, 1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rooms rooms(c.rooms);
        AllIdle all;
        for (int i = 0; i < c.rooms; ++i) all.add(rooms.room(i));
        int told = 0;
        QObject::connect(&all, &AllIdle::becameIdle, [&] {
            EXPECT_TRUE(all.idle());
            ++told;
        });
        EXPECT_EQ(all.idle(), c.rooms == 0);
        int number = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(number++);
            switch (step.act) {
                case Act::Finish:
                    rooms.letGo(step.room);
                    ASSERT_TRUE(test::untilIdle(*rooms.room(step.room)));
                    break;
                case Act::Again:
                    rooms.hold(step.room);
                    break;
                case Act::Leave:
                    all.remove(rooms.room(step.room));
                    break;
                case Act::Go:
                    rooms.destroy(step.room);
                    break;
            }
            EXPECT_EQ(told, step.told);
            EXPECT_EQ(all.idle(), step.idle);
        }
    }
}

}  // namespace
}  // namespace zubrik
