// SPDX-License-Identifier: MIT
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/small_blocks.h"

namespace zubrik {
namespace {

// Bytes of freed small blocks the C library keeps aside, over every thread's memory.
std::size_t setAsideBytes() { return mallinfo2().fsmblks; }

// Freed small blocks set aside are sorted through, all at once, by whichever thread next frees
// a larger block of the same memory: the window, when a worker's result comes back.
TEST(SmallBlocks, FreedOnesAreNotSetAside) {
    freeSmallBlocksAtOnce();
    // The sizes of a large folder's names, as strings and as bytes.
    for (const std::size_t size : {std::size_t{16}, std::size_t{48}, std::size_t{100}}) {
        SCOPED_TRACE(size);
        // Far more than the per-thread cache holds.
        std::vector<char*> blocks(2000);
        for (char*& block : blocks) {
            block = static_cast<char*>(std::malloc(size));
            ASSERT_NE(block, nullptr);
            std::memset(block, 1, size);
        }
        // Every other one, so that freed neighbours cannot simply merge back.
        for (std::size_t i = 0; i < blocks.size(); i += 2) std::free(blocks[i]);
        EXPECT_EQ(setAsideBytes(), 0u);
        for (std::size_t i = 1; i < blocks.size(); i += 2) std::free(blocks[i]);
        EXPECT_EQ(setAsideBytes(), 0u);
    }
}

}  // namespace
}  // namespace zubrik
