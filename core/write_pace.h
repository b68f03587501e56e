// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>

namespace zubrik {

// A copy reads and writes in pieces, and a stop or an exit waits for the piece under way:
// each piece is sized so that the volumes at both ends move it within kPieceLimit.
namespace write_pace {

// Smaller pieces would gain a volume that takes its time for each operation (a network, a
// FUSE driver) nothing in time but lose it its pace. Even a slow card's quarter of a megabyte
// a second moves this piece within the limit.
constexpr std::size_t kSmallestPiece = std::size_t{64} << 10;
constexpr std::size_t kFirstPiece = kSmallestPiece;
constexpr std::size_t kLargestPiece = std::size_t{8} << 20;
// Pieces aim at half the limit, so a volume that halves its pace still keeps within it.
constexpr std::chrono::milliseconds kPieceLimit{250};
constexpr std::chrono::milliseconds kPieceAim = kPieceLimit / 2;

}  // namespace write_pace

// The size of the next piece after one of `piece` bytes took `took`: what the pace seen
// fits into the aim, growing at most twofold a piece (a cache may have hidden the volume's
// pace), within the smallest and largest piece.
std::size_t nextPieceSize(std::size_t piece, std::chrono::nanoseconds took);

}  // namespace zubrik
