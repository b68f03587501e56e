// SPDX-License-Identifier: MIT
// Any file name against any set of names already taken: the numbered target is free, in the
// folder, keeps the extension, and "exhausted" only ever means every candidate was taken.
//
// Input: four bytes choose the digits, the highest number, startAfter and the folder; the rest,
// split at newlines, is the file name followed by the names already in the folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/numbering.h"
#include "core/path_join.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "numbering broke its promise: %s\n", what);
        std::abort();
    }
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static const char* const folders[] = {"/", "/photos", "/photos/", "", "/写真/整理 済み"};
    zubrik::NumberingLimits limits;
    limits.digits = data[0] % 7;
    limits.place =
        (data[0] / 7) % 2 == 0 ? zubrik::NumberPlace::InName : zubrik::NumberPlace::AfterName;
    // Small limits let a short input take every candidate.
    limits.highest = data[1] % 16 == 15 ? 9990 : data[1] % 16;
    const int startAfter = data[2] < 128 ? -1 : data[2] - 128;
    const std::string folder = folders[data[3] % 5];

    std::vector<std::string> parts{std::string()};
    for (std::size_t i = 4; i < size; ++i) {
        if (data[i] == '\n') {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(data[i]);
        }
    }
    const std::string fileName = parts.front();
    std::set<std::string> taken;
    for (std::size_t i = 1; i < parts.size(); ++i) taken.insert(zubrik::joinPath(folder, parts[i]));

    std::set<std::string> asked;
    bool anyFree = false;
    std::string lastAsked;
    const auto isTaken = [&](const std::string& path) {
        check(asked.insert(path).second, "a candidate was asked about twice");
        lastAsked = path;
        const bool answer = taken.count(path) > 0;
        anyFree = anyFree || !answer;
        return answer;
    };
    const zubrik::NumberedTarget target =
        zubrik::numberedTarget(fileName, folder, isTaken, limits, startAfter);

    if (target.exhausted) {
        check(!anyFree, "exhausted although a candidate was free");
        return 0;
    }
    check(taken.count(target.path) == 0, "the result is taken");
    check(target.path == lastAsked, "the result is not the free candidate");
    check(target.path.compare(0, folder.size(), folder) == 0, "the result is not in the folder");
    check(target.number > startAfter, "the result does not skip past startAfter");
    check(target.number >= 0, "a negative number");
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string::npos) {
        check(endsWith(target.path, fileName.substr(dot)), "the extension was not kept");
    }
    return 0;
}
