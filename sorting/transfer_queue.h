// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/files/copy_watch.h"
#include "platform/files/file_system.h"
#include "sorting/transfer.h"
#include "sorting/undo_history.h"

namespace zubrik {

// A transfer the user asked for, waiting for its turn or running.
struct QueuedTransfer {
    int id = 0;
    TransferRequest request;
    FileName folder;         // the slot's folder when it was asked for
    FileName targetName;     // the name the cue gave it there
    std::int64_t bytes = 0;  // the picture's size when it was asked for
    int lineBefore = 0;      // the remembered line before it was asked for
    // Asked on the worker right before the transfer: the file under the name is still the
    // picture on screen. Unset: no check.
    std::function<bool()> stillShown;
};

// The transfers of one run, carried out one at a time on a worker in the order asked, with
// the undo history they make: an undo waits its turn behind the transfers asked before it,
// so it takes back the newest one that ran. Results come back on the thread that owns the
// queue, in order.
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
    bool idle() const;
    // Bytes still to copy for the pending transfers, and the running copy's progress.
    std::int64_t bytesLeft() const;
    // Something done or asked for could still be undone.
    bool canUndo() const;

    // The same steps as the worker, here and now, once the worker has nothing to do: for
    // callers that want the result at once.
    TransferOutcome transferNow(const QueuedTransfer& transfer);
    UndoOutcome undoNow();

signals:
    // On the owner's thread, in the order the transfers were asked for.
    void transferFinished(const zubrik::QueuedTransfer& transfer,
                          const zubrik::TransferOutcome& outcome);
    void undoFinished(const zubrik::UndoOutcome& outcome);
    // Something was queued, started, finished or dropped.
    void changed();

private:
    // Called by name from the worker: the result itself waits in finished_, under the lock.
    Q_INVOKABLE void deliverNext();

    struct Job {
        bool undo = false;
        QueuedTransfer transfer;
    };

    void work();
    TransferOutcome run(const QueuedTransfer& transfer, CopyWatch* watch);
    struct Finished {
        Job job;
        TransferOutcome transferred;
        UndoOutcome undone;
    };

    FileSystem& files_;
    mutable std::mutex mutex_;       // guards everything below but the thread and the history
    std::condition_variable wake_;   // something to do, or stopping
    std::condition_variable ended_;  // the running job ended
    std::deque<Job> waiting_;
    std::optional<Job> running_;
    CopyWatch watch_;  // the running copy's
    int lastId_ = 0;
    int undosWaiting_ = 0;
    bool numbersRanOut_ = false;     // a transfer found no free number: nothing more runs
    std::deque<Finished> finished_;  // results on their way to the owner's thread
    bool stopping_ = false;
    // One transfer or undo at a time, whichever thread runs it; guards the history.
    std::mutex runMutex_;
    UndoHistory history_;
    int historySize_ = 0;  // the history's size, readable under mutex_
    std::thread worker_;
};

}  // namespace zubrik
