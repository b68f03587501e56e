// SPDX-License-Identifier: MIT
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "sorting/transfer_queue.h"
#include "tests/support/gate.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace zubrik {
namespace {

using test::readFile;
using test::someBytes;
using test::writeFile;

// Runs a TransferQueue on real folders and checks the order of transfers, cancelling, undo and
// what the queue reports as pending. Each request comes from a helper that also writes the picture
// and remembers its bytes. To catch a transfer half-way, a platform hook holds it at a gate; the
// test acts on the queue meanwhile, opens the gate and waits until the queue is idle. The signals
// are collected in lists, which show what ended, how, and in which order. Device numbers tell
// whether two folders lie on different volumes, with 0 for a path that cannot be read.
dev_t deviceOf(const QString& path) {
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : 0;
}

// The queue on real folders, a copy held at a chosen step by the platform's hook.
class TransferQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        source = test::pathIn(root, QStringLiteral("source"));
        slot = test::pathIn(root, QStringLiteral("slot"));
        ASSERT_TRUE(test::makeFolder(source) && test::makeFolder(slot));
        // Connected before the first transfer is added, so no result is missed; the lists keep the
        // order in which the signals came.
        QObject::connect(&queue, &TransferQueue::transferFinished,
                         [this](const QueuedTransfer& transfer, const TransferOutcome& outcome) {
                             finished.push_back({transfer.request.name, outcome});
                         });
        QObject::connect(&queue, &TransferQueue::undoFinished,
                         [this](const UndoOutcome& outcome) { undone.push_back(outcome); });
    }
    // A test that stops early may leave a transfer waiting at the gate. Opening it here lets that
    // transfer end before the queue is destroyed.
    void TearDown() override { gate.open(); }

    // Holds the copy of the named picture at the step until the gate opens.
    void holdAt(Operation step, const QString& name) {
        // The path is built now, from the source folder of this moment; a later change of folder
        // would leave the hook waiting for the wrong file.
        const FileName held = test::pathIn(source, name);
        platform.beforeOperation = [this, step, held](Operation operation, const FileName& path) {
            if (operation == step && path == held) gate.pass();
        };
    }
    // qWait runs the event loop, so the queue's signals can arrive during the wait, for 30 seconds
    // at most. The ASSERT marks the test as failed but returns only from this helper.
    void waitFor(const std::function<bool()>& condition) {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 30000) QTest::qWait(1);
        ASSERT_TRUE(condition());
    }

    // /dev/shm is a tmpfs where the machine has one: a move from there to the slot copies.
    bool sourceOnAnotherVolume() const {
        // A valid folder is not enough: its device number must differ from the slot folder's, or a
        // move would need no copy.
        return otherVolume && otherVolume->isValid() && QFileInfo(otherVolume->path()).isDir() &&
               deviceOf(otherVolume->path()) != deviceOf(slot.shown());
    }
    void useSourceOnAnotherVolume() {
        // Made once and used again by later rounds of the same test.
        if (!otherVolume) {
            otherVolume = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/zubrik-XXXXXX"));
        }
        // Without a second volume the source folder stays as it was, and the caller has to ask
        // sourceOnAnotherVolume(). Once changed, it stays changed for the rest of the test.
        if (sourceOnAnotherVolume()) source = FileName::fromText(otherVolume->path());
    }

    // Writes the picture as well as describing it, so the file is there when the queue gets to it.
    // A second call with the same name writes the file and its remembered bytes anew.
    QueuedTransfer transferOf(const QString& name, bool move = false) {
        // The content varies with the length of the name and the mode: held.jpg gives 8 for a copy
        // and 9 for a move.
        const QByteArray bytes = someBytes(300000, name.size() + static_cast<int>(move));
        writeFile(test::pathIn(source, name), bytes);
        contents[name] = bytes;
        QueuedTransfer transfer;
        transfer.request.sourceFolder = source;
        transfer.request.name = FileName::fromText(name);
        transfer.request.move = move;
        transfer.folder = slot;
        transfer.targetName = transfer.request.name;
        // The real size of the file, which the queue adds up in bytesLeft().
        transfer.bytes = bytes.size();
        return transfer;
    }

    struct Finished {
        FileName name;
        TransferOutcome outcome;
    };

    QTemporaryDir root;
    std::unique_ptr<QTemporaryDir> otherVolume;
    FileName source;
    FileName slot;
    // The gate and the platform are declared before the queue and so outlive it; a transfer still
    // running at the end finds both.
    test::Gate gate;
    RecordingPlatform platform;
    TransferQueue queue{platform};
    std::vector<Finished> finished;
    std::vector<UndoOutcome> undone;
    QMap<QString, QByteArray> contents;
};

TEST_F(TransferQueueTest, TransfersRunInTheOrderAskedAndAFailureStopsNoneAfterIt) {
    queue.add(transferOf(QStringLiteral("a.jpg")));
    // The helper writes the file and the next line removes it: the request is complete, but its
    // source is gone when its turn comes.
    QueuedTransfer missing = transferOf(QStringLiteral("b.jpg"));
    ASSERT_TRUE(QFile::remove(test::pathIn(source, QStringLiteral("b.jpg")).shown()));
    queue.add(missing);
    queue.add(transferOf(QStringLiteral("c.jpg")));
    waitFor([&] { return queue.idle(); });

    // The failed transfer is reported in its place between the other two, and c.jpg still arrives
    // whole.
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_EQ(finished[0].name, FileName::fromText("a.jpg"));
    EXPECT_EQ(finished[0].outcome.result, TransferResult::Done);
    EXPECT_EQ(finished[1].name, FileName::fromText("b.jpg"));
    EXPECT_EQ(finished[1].outcome.result, TransferResult::Failed);
    EXPECT_EQ(finished[1].outcome.error, ErrorNumber::FileNotFound);
    EXPECT_EQ(finished[2].name, FileName::fromText("c.jpg"));
    EXPECT_EQ(finished[2].outcome.result, TransferResult::Done);
    EXPECT_EQ(readFile(test::pathIn(slot, QStringLiteral("c.jpg"))), contents["c.jpg"]);
}

// The program ends on numbers that ran out: a transfer asked after it must not run meanwhile,
// though the worker is free while the message is read.
TEST_F(TransferQueueTest, NothingAskedAfterNumbersRanOutRuns) {
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        TransferQueue fresh{platform};
        std::vector<TransferResult> results;
        QObject::connect(&fresh, &TransferQueue::transferFinished,
                         [&](const QueuedTransfer&, const TransferOutcome& outcome) {
                             results.push_back(outcome.result);
                         });
        test::Gate held;
        // A move within the volume is a rename: held there, as a copy is.
        const Operation step = move ? Operation::MoveFile : Operation::CopyFile;
        platform.beforeOperation = [&held, step](Operation operation, const FileName& path) {
            if (operation == step && path.lastPart() == FileName::fromText("a.jpg")) held.pass();
        };
        fresh.add(transferOf(QStringLiteral("a.jpg"), move));
        // Its own number taken, and none above it.
        QueuedTransfer exhausted = transferOf(QStringLiteral("p9990.jpg"), move);
        writeFile(test::pathIn(slot, QStringLiteral("p9990.jpg")), "there");
        fresh.add(exhausted);
        fresh.add(transferOf(QStringLiteral("z.jpg"), move));
        waitFor([&] { return held.reached(); });
        held.open();
        waitFor([&] { return fresh.idle(); });
        platform.beforeOperation = nullptr;

        EXPECT_EQ(results, (std::vector<TransferResult>{TransferResult::Done,
                                                        TransferResult::NumbersRanOut}));
        EXPECT_FALSE(QFileInfo::exists(test::pathIn(slot, QStringLiteral("z.jpg")).shown()));
        EXPECT_EQ(readFile(test::pathIn(source, QStringLiteral("z.jpg"))), contents["z.jpg"]);
        // Asked for later still, it is dropped as well.
        fresh.add(transferOf(QStringLiteral("y.jpg"), move));
        fresh.addUndo();
        EXPECT_TRUE(fresh.idle());
        EXPECT_TRUE(fresh.pending().empty());
        EXPECT_FALSE(QFileInfo::exists(test::pathIn(slot, QStringLiteral("y.jpg")).shown()));
        for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("p9990.jpg")}) {
            QFile::remove(test::pathIn(slot, name).shown());
        }
    }
}

// Goes through four rounds, a copy and a move at each of two steps: with the source just opened,
// and with its content copied.
TEST_F(TransferQueueTest, CancelStopsTheRunningCopyLeavingNothingAndDropsTheWaitingOnes) {
    for (const Operation step : {Operation::SourceOpened, Operation::SourceCopied}) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "step " << static_cast<int>(step) << " move " << move);
            finished.clear();
            // Each round has its own gate, so that nothing carries over from the round before.
            test::Gate local;
            // This can change the source folder, so it has to come before the held path is built
            // from it.
            if (move) useSourceOnAnotherVolume();
            const FileName held = test::pathIn(source, QStringLiteral("held.jpg"));
            platform.beforeOperation = [&local, step, held](Operation operation,
                                                            const FileName& path) {
                if (operation == step && path == held) local.pass();
            };
            // A move is a copy only across volumes: its source is then on another volume.
            if (move && !sourceOnAnotherVolume()) {
                // The skip leaves the whole test, not just the round; by then only the copy held
                // at the first step has been checked.
                GTEST_SKIP() << "no second volume (/dev/shm) for a move that copies";
            }
            queue.add(transferOf(QStringLiteral("held.jpg"), move));
            queue.add(transferOf(QStringLiteral("next.jpg"), move));
            // From here one transfer is running and one is waiting, the two cases cancel() treats
            // differently.
            waitFor([&] { return local.reached(); });
            const std::vector<QueuedTransfer> dropped = queue.cancel();
            // Opened only after the cancel; the other way round the copy could run to its end
            // first.
            local.open();
            waitFor([&] { return queue.idle(); });
            // The hook refers to this round's gate, which goes away with the round.
            platform.beforeOperation = nullptr;

            ASSERT_EQ(dropped.size(), 1u);
            EXPECT_EQ(dropped[0].request.name, FileName::fromText("next.jpg"));
            // Only the running transfer is reported by signal; the dropped one comes back from
            // cancel() alone.
            ASSERT_EQ(finished.size(), 1u);
            EXPECT_EQ(finished[0].outcome.result, TransferResult::Failed);
            EXPECT_EQ(finished[0].outcome.error, ErrorNumber::Cancelled);
            EXPECT_FALSE(finished[0].outcome.madeFile());
            // Hidden entries are listed too, so a partial file under a hidden name would also be
            // found.
            EXPECT_TRUE(QDir(slot.shown())
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                            .isEmpty());
            // For a move this matters most: the source must still be there with all its bytes.
            EXPECT_EQ(readFile(held), contents["held.jpg"]);
            EXPECT_FALSE(queue.canUndo());
        }
    }
}

// Holds a.jpg while b.jpg waits behind it, then takes back first the waiting one and then the
// running one.
TEST_F(TransferQueueTest, UndoTakesBackTheNewestWaitingTransferBeforeAnyDoneOne) {
    holdAt(Operation::SourceOpened, QStringLiteral("a.jpg"));
    queue.add(transferOf(QStringLiteral("a.jpg")));
    queue.add(transferOf(QStringLiteral("b.jpg")));
    waitFor([&] { return gate.reached(); });
    // No transfer has ended yet, so running and waiting ones already count as something to undo.
    ASSERT_TRUE(queue.canUndo());

    const std::optional<QueuedTransfer> taken = queue.takeNewestWaiting();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->request.name, FileName::fromText("b.jpg"));
    // The running one is not waiting: it cannot be taken back before it ends.
    EXPECT_FALSE(queue.takeNewestWaiting().has_value());
    // Asked while it runs, the undo takes it back once it has run.
    queue.addUndo();
    gate.open();
    waitFor([&] { return queue.idle(); });

    // b.jpg was taken out before it ran, so it appears neither as finished nor as undone.
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].outcome.result, TransferResult::Done);
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].result, UndoResult::Undone);
    EXPECT_EQ(undone[0].entry.name, FileName::fromText("a.jpg"));
    EXPECT_FALSE(QFileInfo::exists(test::pathIn(slot, QStringLiteral("a.jpg")).shown()));
    EXPECT_FALSE(QFileInfo::exists(test::pathIn(slot, QStringLiteral("b.jpg")).shown()));
    EXPECT_FALSE(queue.canUndo());
}

// An undo waiting behind a transfer is the newest act: the next undo finds nothing to take
// back before it ends, and a stop drops it without handing it back as a transfer.
TEST_F(TransferQueueTest, AWaitingUndoIsNeitherTakenBackNorDroppedAsATransfer) {
    holdAt(Operation::SourceOpened, QStringLiteral("a.jpg"));
    queue.add(transferOf(QStringLiteral("a.jpg")));
    queue.add(transferOf(QStringLiteral("b.jpg")));
    waitFor([&] { return gate.reached(); });
    queue.addUndo();

    EXPECT_FALSE(queue.takeNewestWaiting().has_value());
    const std::vector<QueuedTransfer> dropped = queue.cancel();
    gate.open();
    waitFor([&] { return queue.idle(); });

    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].request.name, FileName::fromText("b.jpg"));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].outcome.error, ErrorNumber::Cancelled);
    EXPECT_TRUE(undone.empty());
    EXPECT_TRUE(QDir(slot.shown()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The undos a stop dropped no longer count against the history: Ctrl+Z still reaches the
// transfers done before.
TEST_F(TransferQueueTest, AStopLeavesTheDoneTransfersUndoable) {
    queue.add(transferOf(QStringLiteral("a.jpg")));
    waitFor([&] { return queue.idle(); });
    holdAt(Operation::SourceOpened, QStringLiteral("b.jpg"));
    queue.add(transferOf(QStringLiteral("b.jpg")));
    waitFor([&] { return gate.reached(); });
    queue.addUndo();
    queue.addUndo();
    queue.cancel();
    gate.open();
    waitFor([&] { return queue.idle(); });
    ASSERT_TRUE(undone.empty());

    EXPECT_TRUE(queue.canUndo());
    queue.addUndo();
    waitFor([&] { return queue.idle(); });
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].result, UndoResult::Undone);
    EXPECT_EQ(undone[0].entry.name, FileName::fromText("a.jpg"));
    EXPECT_FALSE(queue.canUndo());
}

// Each undo waiting takes one act: once they match the acts done and asked for, nothing is left
// for another.
TEST_F(TransferQueueTest, TheUndosWaitingCountAgainstWhatCanBeUndone) {
    queue.add(transferOf(QStringLiteral("a.jpg")));
    waitFor([&] { return queue.idle(); });
    holdAt(Operation::SourceOpened, QStringLiteral("b.jpg"));
    queue.add(transferOf(QStringLiteral("b.jpg")));
    waitFor([&] { return gate.reached(); });

    queue.addUndo();
    EXPECT_TRUE(queue.canUndo());
    queue.addUndo();
    EXPECT_FALSE(queue.canUndo());
    gate.open();
    waitFor([&] { return queue.idle(); });

    ASSERT_EQ(undone.size(), 2u);
    EXPECT_EQ(undone[0].entry.name, FileName::fromText("b.jpg"));
    EXPECT_EQ(undone[1].entry.name, FileName::fromText("a.jpg"));
    EXPECT_EQ(undone[1].result, UndoResult::Undone);
    EXPECT_FALSE(queue.canUndo());
}

// The exit waits for a running copy to tidy up, and for nothing else: with nothing running the
// wait ends at once, however long it was allowed. Allowed an hour here, so that a wait that ran
// its whole time would never end within the test; the end of a transfer run for that case
// wakes it again.
TEST_F(TransferQueueTest, TheWaitForTheRunningTransferEndsAtOnceWhenNoneRuns) {
    const auto waitAnHour = [this] {
        return std::async(std::launch::async,
                          [this] { return queue.waitWhileRunning(std::chrono::hours(1)); });
    };
    const auto ended = [](const std::future<bool>& wait) {
        return test::waitUntil(
            [&] { return wait.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    };
    int wakers = 0;
    const auto wake = [&] { queue.add(transferOf(QStringLiteral("wake%1.jpg").arg(wakers++))); };

    // Nothing ever ran.
    std::future<bool> idle = waitAnHour();
    const bool idleEnded = ended(idle);
    if (!idleEnded) wake();
    EXPECT_TRUE(idleEnded);
    EXPECT_TRUE(idle.get());

    // A transfer ran and ended.
    queue.add(transferOf(QStringLiteral("a.jpg")));
    waitFor([&] { return queue.idle(); });
    std::future<bool> after = waitAnHour();
    const bool afterEnded = ended(after);
    if (!afterEnded) wake();
    EXPECT_TRUE(afterEnded);
    EXPECT_TRUE(after.get());

    // A transfer runs: the wait ends when it does.
    holdAt(Operation::SourceOpened, QStringLiteral("b.jpg"));
    queue.add(transferOf(QStringLiteral("b.jpg")));
    waitFor([&] { return gate.reached(); });
    std::future<bool> running = waitAnHour();
    gate.open();
    EXPECT_TRUE(ended(running));
    EXPECT_TRUE(running.get());
    waitFor([&] { return queue.idle(); });
    EXPECT_EQ(wakers, 0);
}

// A running undo has used up the act it takes back: while it runs, nothing else is left.
TEST_F(TransferQueueTest, ARunningUndoLeavesNothingElseToUndo) {
    queue.add(transferOf(QStringLiteral("a.jpg")));
    waitFor([&] { return queue.idle(); });
    ASSERT_TRUE(queue.canUndo());
    const FileName made = test::pathIn(slot, QStringLiteral("a.jpg"));
    QThread* const gui = QThread::currentThread();
    platform.beforeOperation = [this, made, gui](Operation operation, const FileName& path) {
        if (operation == Operation::Identify && path == made && QThread::currentThread() != gui) {
            gate.pass();
        }
    };
    queue.addUndo();
    waitFor([&] { return gate.reached(); });
    EXPECT_FALSE(queue.canUndo());
    EXPECT_FALSE(queue.idle());
    gate.open();
    waitFor([&] { return queue.idle(); });
    platform.beforeOperation = nullptr;
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].result, UndoResult::Undone);
    EXPECT_FALSE(queue.canUndo());
}

TEST_F(TransferQueueTest, TheQueueTellsWhatIsPendingAndHowMuchIsLeft) {
    holdAt(Operation::SourceOpened, QStringLiteral("a.jpg"));
    const QueuedTransfer first = transferOf(QStringLiteral("a.jpg"));
    const QueuedTransfer second = transferOf(QStringLiteral("b.jpg"));
    queue.add(first);
    queue.add(second);
    waitFor([&] { return gate.reached(); });

    // The running transfer is part of the list and comes first.
    const std::vector<QueuedTransfer> pending = queue.pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].request.name, FileName::fromText("a.jpg"));
    EXPECT_EQ(pending[1].request.name, FileName::fromText("b.jpg"));
    // The running copy is held with its source just opened, so its whole size still counts as
    // left.
    EXPECT_EQ(queue.bytesLeft(), first.bytes + second.bytes);
    EXPECT_FALSE(queue.idle());
    gate.open();
    waitFor([&] { return queue.idle(); });
    EXPECT_TRUE(queue.pending().empty());
    EXPECT_EQ(queue.bytesLeft(), 0);
}

TEST_F(TransferQueueTest, ATransferOfAPictureNoLongerShownDoesNothing) {
    QueuedTransfer transfer = transferOf(QStringLiteral("a.jpg"));
    // The queue asks this when the transfer's turn comes; false makes it end without copying.
    transfer.stillShown = [] { return false; };
    queue.add(transfer);
    waitFor([&] { return queue.idle(); });
    // It is still reported, as NotShown, so whoever added it hears that it ended.
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].outcome.result, TransferResult::NotShown);
    EXPECT_EQ(platform.calls(Operation::CopyFile), 0);
    EXPECT_FALSE(queue.canUndo());
}

}  // namespace
}  // namespace zubrik
