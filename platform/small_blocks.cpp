// SPDX-License-Identifier: MIT
#include "platform/small_blocks.h"

#include <malloc.h>

namespace zubrik {

void freeSmallBlocksAtOnce() {
    // No "fast bins": the per-thread cache still serves small blocks quickly.
    mallopt(M_MXFAST, 0);
}

}  // namespace zubrik
