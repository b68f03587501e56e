// SPDX-License-Identifier: MIT
#include "bench/measure.h"

#include <algorithm>

namespace zubrik::bench {

// Turns steady-clock spans into milliseconds and boils repeated samples down to one median.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    // Sorts its own copy, so the caller's samples keep the order that pairs them.
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double medianRatio(const std::vector<double>& top, const std::vector<double>& bottom) {
    std::vector<double> ratios;
    // Extra samples in the longer list are ignored.
    for (size_t i = 0; i < top.size() && i < bottom.size(); ++i)
        ratios.push_back(top[i] / bottom[i]);
    return median(ratios);
}

}  // namespace zubrik::bench
