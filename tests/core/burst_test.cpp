// SPDX-License-Identifier: MIT
#include "core/burst.h"

#include <gtest/gtest.h>

namespace zubrik {
namespace {

BurstFrame frame(std::optional<std::int64_t> at, std::optional<int> sharp) { return {at, sharp}; }

TEST(Burst, TheSharpestOfNeighbouringFramesShotTogetherIsMarked) {
    const auto none = std::nullopt;
    struct Case {
        const char* what;
        std::vector<BurstFrame> frames;
        std::vector<bool> marked;
    };
    const Case cases[] = {
        {"one burst", {frame(100, 10), frame(101, 30), frame(102, 20)}, {false, true, false}},
        {"two seconds apart still one burst", {frame(100, 10), frame(102, 5)}, {true, false}},
        {"three seconds apart: two single frames",
         {frame(100, 10), frame(103, 50)},
         {false, false}},
        {"a chain longer than two seconds end to end",
         {frame(100, 1), frame(102, 2), frame(104, 9), frame(106, 3)},
         {false, false, true, false}},
        {"two bursts with a single frame between",
         {frame(100, 5), frame(101, 7), frame(110, 99), frame(120, 4), frame(121, 2)},
         {false, true, false, true, false}},
        {"equally sharp: the first", {frame(100, 8), frame(100, 8)}, {true, false}},
        {"a frame not yet measured holds its burst back",
         {frame(100, 8), frame(101, none), frame(109, 1), frame(109, 3)},
         {false, false, false, true}},
        {"a frame without a time is no one's neighbour",
         {frame(100, 8), frame(none, 90), frame(101, 9)},
         {false, false, false}},
        {"a clock that runs back a second", {frame(101, 3), frame(100, 4)}, {false, true}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharpestOfBursts(c.frames), c.marked) << c.what;
    }
}

}  // namespace
}  // namespace zubrik
