// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <vector>

namespace zubrik::bench {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);

template <typename Work>
double timeMs(Work&& work) {
    const Clock::time_point start = Clock::now();
    work();
    return millisecondsSince(start);
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double median(std::vector<double> values);

// The median of top[i] / bottom[i].
double medianRatio(const std::vector<double>& top, const std::vector<double>& bottom);

}  // namespace zubrik::bench
