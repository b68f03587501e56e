// SPDX-License-Identifier: MIT
#include "core/burst.h"

#include <gtest/gtest.h>

namespace zubrik {
namespace {

BurstFrame frame(std::optional<std::int64_t> at, std::optional<int> sharp) {
    return {true, at, sharp};
}
const BurstFrame notRead{};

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
        {"a line not yet read beside a burst holds it back, one further away does not",
         {notRead, frame(100, 8), frame(101, 9), frame(200, 1), frame(300, 4), frame(301, 2),
          frame(400, 7), notRead},
         {false, false, false, false, true, false, false, false}},
        {"a frame without a time is no one's neighbour",
         {frame(100, 8), frame(none, 90), frame(101, 9)},
         {false, false, false}},
        {"a clock that runs back a second", {frame(101, 3), frame(100, 4)}, {false, true}},
        {"nothing read", {notRead, notRead}, {false, false}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharpestOfBursts(c.frames), c.marked) << c.what;
    }
}

TEST(Burst, WhatCannotBeJudgedYetIsToldApart) {
    const auto none = std::nullopt;
    const std::vector<BurstFrame> frames = {
        frame(50, none),   // read, alone, not measured: not the sharpest of anything
        frame(100, 8),     // a burst with a frame not measured: undecided
        frame(101, none),  //
        frame(200, 3),     // a burst judged
        frame(201, 4),     //
        frame(300, 1),     // beside a line not read: undecided, as that line is
        notRead,
    };
    const std::vector<std::optional<bool>> judged = {false, none, none, false, true, none, none};
    EXPECT_EQ(judgeBursts(frames), judged);
}

TEST(Burst, TheCameraDateAsSecondsOnItsClock) {
    const auto at = [](std::string_view text) { return cameraSeconds(text); };
    ASSERT_TRUE(at("1970:01:01 00:00:00"));
    EXPECT_EQ(*at("1970:01:01 00:00:00"), 0);
    EXPECT_EQ(*at("2026:11:03 14:22:05"), 1793715725);
    EXPECT_EQ(*at("2026:11:03 14:22:07") - *at("2026:11:03 14:22:05"), 2);
    EXPECT_EQ(*at("2024:03:01 00:00:00") - *at("2024:02:28 23:59:59"), 86401);  // a leap day
    EXPECT_EQ(*at("2027:01:01 00:00:00") - *at("2026:12:31 23:59:59"), 1);
    EXPECT_EQ(at("2026-11-03T14:22:05"), at("2026:11:03 14:22:05"));
    EXPECT_EQ(at("2026:11:03 14:22:05.123+09:00"), at("2026:11:03 14:22:05"));
    for (const char* bad : {"", "    :  :     :  :  ", "0000:00:00 00:00:00", "2026:13:03 14:22:05",
                            "2026:11:03 24:22:05", "2026:11:03 14:22", "2026/11/03 14:22:05",
                            "2026:11:0x 14:22:05", "+026:11:03 14:22:05"}) {
        EXPECT_FALSE(at(bad)) << bad;
    }
}

}  // namespace
}  // namespace zubrik
