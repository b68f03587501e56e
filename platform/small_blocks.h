// SPDX-License-Identifier: MIT
#pragma once

namespace zubrik {

// Has the C library hand every freed small block back at once rather than set it aside.
// A worker that reads a large folder frees hundreds of thousands of small strings; kept aside,
// they are all sorted through by the next thread to free a larger block of that worker's
// memory, which is the window's when a result comes back from it (10 ms at 10^5 files).
// Call once, early in main().
void freeSmallBlocksAtOnce();

}  // namespace zubrik
