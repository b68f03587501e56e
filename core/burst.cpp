// SPDX-License-Identifier: MIT
#include "core/burst.h"

namespace zubrik {

namespace {

bool shotTogether(const BurstFrame& before, const BurstFrame& after) {
    if (!before.shotAt || !after.shotAt) return false;
    const std::int64_t gap = *after.shotAt - *before.shotAt;
    return gap >= -kBurstGapSeconds && gap <= kBurstGapSeconds;
}

}  // namespace

std::vector<bool> sharpestOfBursts(const std::vector<BurstFrame>& frames) {
    std::vector<bool> marked(frames.size(), false);
    std::size_t first = 0;
    while (first < frames.size()) {
        std::size_t end = first + 1;
        while (end < frames.size() && shotTogether(frames[end - 1], frames[end])) ++end;
        if (end - first >= 2) {
            std::optional<std::size_t> sharpest;
            bool allMeasured = true;
            for (std::size_t i = first; i < end; ++i) {
                if (!frames[i].sharpness) {
                    allMeasured = false;
                    break;
                }
                if (!sharpest || *frames[i].sharpness > *frames[*sharpest].sharpness) sharpest = i;
            }
            if (allMeasured) marked[*sharpest] = true;
        }
        first = end;
    }
    return marked;
}

}  // namespace zubrik
