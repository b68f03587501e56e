// SPDX-License-Identifier: MIT
#include "sorting/lines_ahead.h"

#include <algorithm>

#include "sorting/next_line.h"

namespace zubrik {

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
        add(after);
    } else if (const int left = lineCount - 1; left > 0) {
        // The folder is listed again without the moved file and the line clamped into it.
        const int shown = std::clamp(after, 0, left - 1);
        add(shown >= selectedLine ? shown + 1 : shown);
    }
    add(selectedLine + 1);
    add(selectedLine - 1);
    return lines;
}

}  // namespace zubrik
