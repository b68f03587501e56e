// SPDX-License-Identifier: MIT
#include "sorting/next_line.h"

namespace zubrik {

// A copy stops at the last line; with a lineCount of 0 it gives -1.
int lineAfterTransfer(bool move, int selectedLine, int lineCount, int nowListIndex) {
    if (move) return nowListIndex;
    const int next = selectedLine + 1;
    return next >= lineCount ? lineCount - 1 : next;
}

}  // namespace zubrik
