#include "sorting/next_line.h"

namespace zubrik {

int lineAfterTransfer(bool move, int selectedLine, int lineCount, int rememberedLine) {
    if (move) return rememberedLine;
    const int next = selectedLine + 1;
    return next >= lineCount ? lineCount - 1 : next;
}

}  // namespace zubrik
