#pragma once

#include <functional>
#include <string>

namespace zubrik {

struct NumberingLimits {
    int digits = 4;        // SeqLength
    int highest = 9990;    // the last number ever tried
    std::string dot = ".";
};

struct NumberedTarget {
    bool exhausted = false;  // no free number up to the limit
    std::string path;        // the free path when not exhausted
    int number = 0;          // the sequence number used
};

// Asks whether anything (file, folder, link) exists at a full path.
using PathTaken = std::function<bool(const std::string& path)>;

// The first free numbered target for fileName (UTF-8, no folder) in folder.
// startAfter > -1 skips every number up to and including it (used to move on when a
// name that was free when checked was taken before the file could be put there).
NumberedTarget numberedTarget(const std::string& fileName, const std::string& folder,
                              const PathTaken& taken, const NumberingLimits& limits = {},
                              int startAfter = -1);

}  // namespace zubrik
