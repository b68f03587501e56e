// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

namespace zubrik {

// Shared between a copy running on a worker and the window that shows it: how far the copy
// has got, and whether it is to stop. A stopped copy ends with Cancelled and leaves nothing
// at its target; a move's source stays.
struct CopyWatch {
    std::atomic<std::int64_t> bytesCopied{0};
    std::atomic<bool> cancelled{false};
};

}  // namespace zubrik
