// SPDX-License-Identifier: MIT
#include "core/write_pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace zubrik {
namespace {

using namespace std::chrono_literals;
using write_pace::kFirstPiece;
using write_pace::kLargestPiece;
using write_pace::kPieceLimit;
using write_pace::kSmallestPiece;

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

struct PaceCase {
    std::size_t piece;
    std::chrono::nanoseconds took;
    std::size_t next;
};

TEST(NextPieceSize, FitsThePaceSeenIntoTheAimGrowingAtMostTwofold) {
    const std::vector<PaceCase> cases = {
        {64 * KiB, 0ns, 128 * KiB},       // too fast for the clock: grows
        {64 * KiB, 1ms, 128 * KiB},       // fast: grows, but only twofold
        {4 * MiB, 10ms, 8 * MiB},         //
        {8 * MiB, 10ms, 8 * MiB},         // never beyond the largest
        {100 * MiB, 1ms, 8 * MiB},        //
        {1 * MiB, 125ms, 1 * MiB},        // on the aim: stays
        {1 * MiB, 250ms, 512 * KiB},      // twice the aim: halves
        {8 * MiB, 4s, 256 * KiB},         // slow: at once small
        {8 * MiB, 24s, kSmallestPiece},   // an 8 MiB write to a 0.35 MB/s card
        {250000, 250ms, 125000},          // 1 MB/s
        {64 * KiB, 10s, kSmallestPiece},  // never below the smallest
        {kSmallestPiece, 1h, kSmallestPiece},
        {0, 0ns, kSmallestPiece},
    };
    for (const PaceCase& c : cases) {
        EXPECT_EQ(nextPieceSize(c.piece, c.took), c.next)
            << c.piece << " bytes in " << c.took.count() << " ns";
    }
}

struct VolumeCase {
    double bytesPerSecond;
    bool reachesLargest;  // within the pieces tried
};

// A volume at a steady pace, each piece taking its bytes over the pace.
TEST(NextPieceSize, EachPieceOnASteadyVolumeTakesAtMostTheLimit) {
    const std::vector<VolumeCase> cases = {
        {265e3, false},  // a slow card
        {350e3, false},  //
        {1e6, false},    // the tests' slow volume
        {20e6, false},   // a USB stick
        {100e6, true},   // a hard disk: 8 MiB in 84 ms
        {2e9, true},     // a fast disk, or the cache
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytesPerSecond << " bytes a second");
        std::size_t piece = kFirstPiece;
        bool reachedLargest = false;
        for (int i = 0; i < 40; ++i) {
            const auto took = std::chrono::nanoseconds(
                static_cast<long long>(static_cast<double>(piece) / c.bytesPerSecond * 1e9));
            EXPECT_LE(took, kPieceLimit) << "piece " << i << ": " << piece << " bytes";
            reachedLargest = reachedLargest || piece == kLargestPiece;
            piece = nextPieceSize(piece, took);
        }
        EXPECT_EQ(reachedLargest, c.reachesLargest);
    }
}

}  // namespace
}  // namespace zubrik
