// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files/copy_watch.h"
#include "platform/files/file_system.h"
#include "sorting/transfer.h"
#include "sorting/undo_history.h"
#include "work/work_queue.h"

namespace zubrik {

// A transfer the user asked for, waiting for its turn or running.
struct QueuedTransfer {
    int id = 0;
    TransferRequest request;
    FileName folder;      // the slot's folder when it was asked for
    FileName targetName;  // the name the cue gave it there
    // The names its companions get there by that cue, held with it for the cues after it.
    std::vector<FileName> companionNames;
    std::int64_t bytes = 0;  // the picture's size when it was asked for
    int lineBefore = 0;      // the remembered line before it was asked for
    // Asked on the worker right before the transfer: the file under the name is still the
    // picture on screen. Unset: no check.
    std::function<bool()> stillShown;
};

// The transfers of one run, carried out one at a time on a worker in the order asked, with
// the undo history they make: an undo waits its turn behind the transfers asked before it,
// so it takes back the newest one that ran. Results come back on the thread that owns the
// queue, in order. All of it lives on that thread: the worker gets one transfer or undo at a
// time, the next once the last one's result is back, and shares only the copy's progress.
class TransferQueue : public QObject {
    Q_OBJECT
public:
    explicit TransferQueue(FileSystem& files, QObject* parent = nullptr);
    // The running copy is stopped and the waiting ones dropped: nothing is left half done.
    ~TransferQueue() override;
    TransferQueue(const TransferQueue&) = delete;
    TransferQueue& operator=(const TransferQueue&) = delete;

    // Queues the transfer; its id is set here and returned.
    int add(QueuedTransfer transfer);
    // Queues an undo of the newest transfer done by the time it runs.
    void addUndo();
    // The newest transfer not started yet, taken out of the queue: it never runs.
    std::optional<QueuedTransfer> takeNewestWaiting();
    // Stops the running copy (nothing left at its target, a move's source kept) and drops the
    // waiting transfers, which are returned oldest first. The running transfer told to stop,
    // if any, is put in `stopping`: its result still comes, Cancelled unless it ended first.
    std::vector<QueuedTransfer> cancel(std::optional<QueuedTransfer>* stopping = nullptr);

    // Waits at most `limit` for the running transfer or undo to end; true when none runs.
    bool waitWhileRunning(std::chrono::milliseconds limit);

    // The running transfer first, then the waiting ones in order.
    std::vector<QueuedTransfer> pending() const;
    // Nothing waits or runs, and no result is on its way.
    bool idle() const;
    // Bytes still to copy for the pending transfers, and the running copy's progress.
    std::int64_t bytesLeft() const;
    // Something done or asked for could still be undone.
    bool canUndo() const;

signals:
    // On the owner's thread, in the order the transfers were asked for.
    void transferFinished(const zubrik::QueuedTransfer& transfer,
                          const zubrik::TransferOutcome& outcome);
    void undoFinished(const zubrik::UndoOutcome& outcome);
    // Something was queued, started, finished or dropped.
    void changed();
    void becameIdle();

private:
    struct Job {
        bool undo = false;
        QueuedTransfer transfer;
    };

    // Hands the next waiting job to the worker unless one is there.
    void startNext();
    void transferEnded(const TransferOutcome& outcome);
    void undoEnded(const UndoOutcome& outcome);

    FileSystem& files_;
    std::deque<Job> waiting_;
    std::optional<Job> running_;        // until its result is back
    std::shared_ptr<CopyWatch> watch_;  // the running copy's, shared with its job
    int lastId_ = 0;
    int undosWaiting_ = 0;
    bool numbersRanOut_ = false;  // a transfer found no free number: nothing more runs
    UndoHistory history_;
    WorkQueue work_{Waiting::InOrder};  // last: its job ends before the rest goes
};

}  // namespace zubrik
