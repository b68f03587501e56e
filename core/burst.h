// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zubrik {

// One line of the list as a frame of a burst: whether its file was read yet, and then when it
// was shot (seconds, from the camera's clock) and how sharp it measured, each unknown if the
// file does not tell or is not measured yet.
struct BurstFrame {
    bool read = false;
    std::optional<std::int64_t> shotAt;
    std::optional<int> sharpness;
};

// Neighbouring lines shot within this many seconds of each other belong to one burst.
inline constexpr std::int64_t kBurstGapSeconds = 2;

// For each frame, whether it is the sharpest of its burst: a run of two or more neighbouring
// frames each shot within kBurstGapSeconds of the one before. A burst is judged only once
// every frame of it is measured and the lines either side of it are read, so the mark never
// moves while its frames are still being read; of equally sharp frames the first is marked.
// A frame read without a time is no one's neighbour.
std::vector<bool> sharpestOfBursts(const std::vector<BurstFrame>& frames);
// The same, with nothing for the frames whose burst cannot be judged yet (a frame of it not
// measured, a line beside it not read): a caller that sees only some of the lines keeps what
// it knew of those.
std::vector<std::optional<bool>> judgeBursts(const std::vector<BurstFrame>& frames);

// The camera's date text ("2026:11:03 14:22:05") as seconds on its own clock, for telling how
// far apart two shots are; nothing for text that is no such date.
std::optional<std::int64_t> cameraSeconds(std::string_view dateTaken);

}  // namespace zubrik
