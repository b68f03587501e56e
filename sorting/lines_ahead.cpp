// SPDX-License-Identifier: MIT
#include "sorting/lines_ahead.h"

#include <algorithm>

#include "sorting/next_line.h"

namespace zubrik {

namespace {
// Lines decoded beyond the next transfer's, in the direction a walk goes.
constexpr int kFollowing = 2;
}  // namespace

std::vector<int> linesAhead(bool move, int selectedLine, int lineCount, int nowListIndex) {
    std::vector<int> lines;
    if (selectedLine < 0 || selectedLine >= lineCount) return lines;
    const auto add = [&lines, lineCount](int line) {
        if (line >= 0 && line < lineCount &&
            std::find(lines.begin(), lines.end(), line) == lines.end()) {
            lines.push_back(line);
        }
    };
    const int after = lineAfterTransfer(move, selectedLine, lineCount, nowListIndex);
    if (!move) {
        // Keys struck quickly outrun one decode: the lines after the next are decoded too.
        for (int line = after; line <= after + kFollowing; ++line) add(line);
    } else if (const int left = lineCount - 1; left > 0) {
        // The folder is listed again without the moved file and the line clamped into it.
        const int shown = std::clamp(after, 0, left - 1);
        for (int line = shown; line <= shown + kFollowing && line < left; ++line) {
            add(line >= selectedLine ? line + 1 : line);
        }
    }
    add(selectedLine + 1);
    add(selectedLine - 1);
    return lines;
}

}  // namespace zubrik
