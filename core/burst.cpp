// SPDX-License-Identifier: MIT
#include "core/burst.h"

#include <charconv>

namespace zubrik {

namespace {

// A line not read yet may belong with either neighbour.
bool mayBeShotTogether(const BurstFrame& before, const BurstFrame& after) {
    if (!before.read || !after.read) return true;
    if (!before.shotAt || !after.shotAt) return false;
    const std::int64_t gap = *after.shotAt - *before.shotAt;
    return gap >= -kBurstGapSeconds && gap <= kBurstGapSeconds;
}

std::optional<int> number(std::string_view text, std::size_t at, std::size_t digits, int low,
                          int high) {
    int value = 0;
    const char* first = text.data() + at;
    const char* last = first + digits;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < low || value > high) return std::nullopt;
    return value;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

}  // namespace

std::vector<std::optional<bool>> judgeBursts(const std::vector<BurstFrame>& frames) {
    std::vector<std::optional<bool>> judged(frames.size());
    std::size_t first = 0;
    while (first < frames.size()) {
        std::size_t end = first + 1;
        while (end < frames.size() && mayBeShotTogether(frames[end - 1], frames[end])) ++end;
        std::optional<std::size_t> sharpest;
        bool known = true;
        for (std::size_t i = first; i < end && known; ++i) {
            if (!frames[i].read || (end - first >= 2 && !frames[i].sharpness)) {
                known = false;
            } else if (end - first >= 2 &&
                       (!sharpest || *frames[i].sharpness > *frames[*sharpest].sharpness)) {
                sharpest = i;
            }
        }
        if (known) {
            for (std::size_t i = first; i < end; ++i) judged[i] = sharpest && i == *sharpest;
        }
        first = end;
    }
    return judged;
}

std::vector<bool> sharpestOfBursts(const std::vector<BurstFrame>& frames) {
    std::vector<bool> marked;
    marked.reserve(frames.size());
    for (const std::optional<bool>& judged : judgeBursts(frames)) {
        marked.push_back(judged.value_or(false));
    }
    return marked;
}

std::optional<std::int64_t> cameraSeconds(std::string_view dateTaken) {
    // "YYYY:MM:DD HH:MM:SS", some cameras with '-' in the date; anything after is ignored.
    if (dateTaken.size() < 19) return std::nullopt;
    const auto separator = [&](std::size_t at, std::string_view allowed) {
        return allowed.find(dateTaken[at]) != std::string_view::npos;
    };
    if (!separator(4, ":-") || !separator(7, ":-") || !separator(10, " T") || !separator(13, ":") ||
        !separator(16, ":")) {
        return std::nullopt;
    }
    const auto year = number(dateTaken, 0, 4, 1, 9999);
    const auto month = number(dateTaken, 5, 2, 1, 12);
    const auto day = number(dateTaken, 8, 2, 1, 31);
    const auto hour = number(dateTaken, 11, 2, 0, 23);
    const auto minute = number(dateTaken, 14, 2, 0, 59);
    const auto second = number(dateTaken, 17, 2, 0, 60);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    const int secondsOfDay = *hour * 3600 + *minute * 60 + *second;
    return daysFromCivil(*year, *month, *day) * 86400 + secondsOfDay;
}

}  // namespace zubrik
