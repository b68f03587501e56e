// SPDX-License-Identifier: MIT
#include "platform/small_blocks.h"

#include <malloc.h>

namespace zubrik {

namespace {
constexpr int kKeptAtTop = 32 << 20;  // four copy buffers
}  // namespace

void freeSmallBlocksAtOnce() {
    // No "fast bins": the per-thread cache still serves small blocks quickly.
    mallopt(M_MXFAST, 0);
    // Small blocks freed now merge into the heap's top at once; without a higher threshold the
    // heap would be shrunk and grown again around every copy's buffer (a move three times as
    // slow). Pictures are mapped on their own and still go back to the system when freed.
    mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
}

}  // namespace zubrik
