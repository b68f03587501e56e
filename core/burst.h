// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zubrik {

// One line of the list as a frame of a burst: when it was shot (seconds, from the camera's
// clock) and how sharp it measured, each unknown until read.
struct BurstFrame {
    std::optional<std::int64_t> shotAt;
    std::optional<int> sharpness;
};

// Neighbouring lines shot within this many seconds of each other belong to one burst.
inline constexpr std::int64_t kBurstGapSeconds = 2;

// For each frame, whether it is the sharpest of its burst: a run of two or more neighbouring
// frames each shot within kBurstGapSeconds of the one before. A burst is judged only once
// every frame of it is measured, so the mark never moves while its frames are still being
// read; of equally sharp frames the first is marked. A frame without a time is no one's
// neighbour.
std::vector<bool> sharpestOfBursts(const std::vector<BurstFrame>& frames);

}  // namespace zubrik
