// SPDX-License-Identifier: MIT
#include "core/write_pace.h"

#include <algorithm>
#include <cstdint>

namespace zubrik {

std::size_t nextPieceSize(std::size_t piece, std::chrono::nanoseconds took) {
    using namespace write_pace;
    piece = std::min(piece, kLargestPiece);
    const std::size_t grown = std::min(piece * 2, kLargestPiece);
    std::size_t next = grown;
    if (took.count() > 0) {
        // At most 2^23 bytes times 2^27 nanoseconds: well within 64 bits.
        const auto aim = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(kPieceAim).count());
        const std::uint64_t fits =
            std::uint64_t{piece} * aim / static_cast<std::uint64_t>(took.count());
        next = static_cast<std::size_t>(std::min<std::uint64_t>(fits, grown));
    }
    return std::clamp(next, kSmallestPiece, kLargestPiece);
}

}  // namespace zubrik
