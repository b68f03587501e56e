// SPDX-License-Identifier: MIT
// A copy stopped while it writes to a slow volume: the stop waits for no more than the piece
// under way, and leaves nothing on the volume.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/files/copy_watch.h"
#include "platform/files/safe_copy.h"
#include "tests/support/failing_volume.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace zubrik {
namespace {

// The slow volume's pace, in megabytes (10^6 bytes) a second: a slow card's.
constexpr int kVolumeMBps = 1;
// What such a volume moves in the quarter of a second a piece may take.
constexpr std::int64_t kPieceBound = std::int64_t{kVolumeMBps} * 1000000 / 4;

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The hidden temporary file in the folder has bytes.
bool writing(const QString& folder) {
    for (const QString& name : entriesOf(folder)) {
        if (name.endsWith(QStringLiteral(".tmp")) && QFileInfo(folder + '/' + name).size() > 0) {
            return true;
        }
    }
    return false;
}

struct StopCase {
    const char* what;
    Durability durability;
};

TEST(CopyStopTest, AStopOnASlowVolumeWritesAtMostOnePieceMoreAndLeavesNothing) {
    if (const QString why = test::FailingVolume::skipReason(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    const std::vector<StopCase> cases = {
        {"copy", Durability::Flushed},
        {"move", Durability::Moved},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::FailingVolume card({QStringLiteral("--throughput=%1").arg(kVolumeMBps)});
        ASSERT_TRUE(card.isMounted()) << card.error().toStdString();
        QTemporaryDir local;
        ASSERT_TRUE(local.isValid());
        // Seconds on the card as a whole: a stop that waits for the write under way shows.
        const QByteArray picture = test::someBytes(3 << 20, 7);
        const FileName source = test::pathIn(local, QStringLiteral("picture.jpg"));
        test::writeFile(source, picture);
        const FileName target = FileName::fromText(card.path() + QStringLiteral("/picture.jpg"));

        CopyWatch watch;
        CopySteps steps;
        steps.watch = &watch;
        std::atomic<ErrorNumber> result{ErrorNumber::Success};
        std::thread copy([&] {
            result =
                safeCopy(source, target, ReplaceMode::NeverReplace, c.durability, nullptr, steps);
        });
        const bool started = test::waitUntil([&] { return writing(card.backingPath()); });
        watch.cancelled = true;
        const std::int64_t beforeStop = watch.bytesCopied;
        copy.join();
        ASSERT_TRUE(started) << "the copy never wrote";

        EXPECT_EQ(result.load(), ErrorNumber::Cancelled);
        EXPECT_LE(watch.bytesCopied - beforeStop, kPieceBound)
            << "written after the stop, of " << picture.size();
        EXPECT_LT(watch.bytesCopied, picture.size());
        EXPECT_EQ(entriesOf(card.backingPath()), QStringList());
        EXPECT_EQ(test::readFile(source), picture);
    }
}

// The check before a move deletes its source reads the whole source from its volume once
// more; a stop asked as it begins ends it too. The volume fails a read past the source's
// first megabyte from then on: a check that read on would meet that failure.
TEST(CopyStopTest, AStopAsTheMoveReadsItsSourceAgainEndsThatReadingToo) {
    if (const QString why = test::FailingVolume::skipReason(); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    test::FailingVolume card({QStringLiteral("--read-error-at=%1").arg(1 << 20)});
    ASSERT_TRUE(card.isMounted()) << card.error().toStdString();
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    const QByteArray picture = test::someBytes(3 << 20, 11);
    const FileName source = FileName::fromText(card.path() + QStringLiteral("/picture.jpg"));
    test::writeFile(source, picture);
    const FileName target = test::pathIn(local, QStringLiteral("picture.jpg"));

    CopyWatch watch;
    CopySteps steps;
    steps.watch = &watch;
    steps.sourceCopied = [&] {
        card.arm();
        watch.cancelled = true;
    };
    EXPECT_EQ(
        safeCopy(source, target, ReplaceMode::NeverReplace, Durability::Moved, nullptr, steps),
        ErrorNumber::Cancelled);
    EXPECT_EQ(entriesOf(local.path()), QStringList());
    card.disarm();
    EXPECT_EQ(test::readFile(source), picture);
}

}  // namespace
}  // namespace zubrik
