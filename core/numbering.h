// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace zubrik {

// Where a clashing name gets its number.
enum class NumberPlace {
    // `digits` digits before the extension, counted on from a number the name ends in.
    InName,
    // "-1", "-2", ... after the whole name: a camera's frame number in it is never counted
    // on, so a copy never takes the number of another frame. As many numbers as InName has.
    AfterName,
};

struct NumberingLimits {
    int digits = 4;      // SeqLength
    int highest = 9990;  // the last number ever tried
    std::string dot = ".";
    NumberPlace place = NumberPlace::InName;
};

struct NumberedTarget {
    bool exhausted = false;  // no free number up to the limit
    std::string path;        // the free path when not exhausted
    int number = 0;          // the sequence number used
};

// Asks whether anything (file, folder, link) exists at a full path.
using PathTaken = std::function<bool(const std::string& path)>;

// The first free numbered target for fileName (UTF-8, no folder) in folder.
// The last dot splits off the extension (a name without a dot is all base, no extension).
// A base ending in exactly `digits` ASCII digits counts on from them; any other base gets
// 0000 appended. Characters, not bytes, are counted; a byte that is not valid UTF-8 is a
// character of its own and is kept as it is. The starting number is tried first, even when
// it is above `highest`; counting on stops after `highest`. `taken` is asked once per candidate.
// startAfter > -1 skips every number up to and including it (used to move on when a
// name that was free when checked was taken before the file could be put there).
// With NumberPlace::AfterName the base keeps every character and gets "-1" up to
// "-<highest + 1>" (the count of 0 .. highest); a "-N" it already ends in is kept and
// suffixed again, as it may be another frame's (a burst "-1", "-2" of one second).
NumberedTarget numberedTarget(const std::string& fileName, const std::string& folder,
                              const PathTaken& taken, const NumberingLimits& limits = {},
                              int startAfter = -1);

}  // namespace zubrik
