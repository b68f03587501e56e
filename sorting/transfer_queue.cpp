// SPDX-License-Identifier: MIT
#include "sorting/transfer_queue.h"

#include <algorithm>

namespace zubrik {

TransferQueue::TransferQueue(FileSystem& files, QObject* parent)
    : QObject(parent), files_(files), worker_([this] { work(); }) {}

TransferQueue::~TransferQueue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
        watch_.cancelled = true;
    }
    wake_.notify_all();
    worker_.join();
}

int TransferQueue::add(QueuedTransfer transfer) {
    int id = 0;
    {
        const std::lock_guard lock(mutex_);
        id = transfer.id = ++lastId_;
        // Once the numbers ran out the program ends: nothing asked after may start.
        if (!numbersRanOut_) waiting_.push_back(Job{false, std::move(transfer)});
    }
    wake_.notify_all();
    emit changed();
    return id;
}

void TransferQueue::addUndo() {
    {
        const std::lock_guard lock(mutex_);
        if (numbersRanOut_) return;
        waiting_.push_back(Job{true, {}});
        ++undosWaiting_;
    }
    wake_.notify_all();
    emit changed();
}

std::optional<QueuedTransfer> TransferQueue::takeNewestWaiting() {
    std::optional<QueuedTransfer> taken;
    {
        const std::lock_guard lock(mutex_);
        // Behind an undo asked for later, a transfer is no longer the newest act.
        if (waiting_.empty() || waiting_.back().undo) return taken;
        taken = std::move(waiting_.back().transfer);
        waiting_.pop_back();
    }
    emit changed();
    return taken;
}

std::vector<QueuedTransfer> TransferQueue::cancel(std::optional<QueuedTransfer>* stopping) {
    std::vector<QueuedTransfer> dropped;
    {
        const std::lock_guard lock(mutex_);
        for (Job& job : waiting_) {
            if (!job.undo) dropped.push_back(std::move(job.transfer));
        }
        waiting_.clear();
        undosWaiting_ = 0;
        if (running_ && !running_->undo) {
            watch_.cancelled = true;
            if (stopping != nullptr) *stopping = running_->transfer;
        }
    }
    emit changed();
    return dropped;
}

bool TransferQueue::waitWhileRunning(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, limit, [this] { return !running_; });
}

std::vector<QueuedTransfer> TransferQueue::pending() const {
    const std::lock_guard lock(mutex_);
    std::vector<QueuedTransfer> all;
    if (running_ && !running_->undo) all.push_back(running_->transfer);
    for (const Job& job : waiting_) {
        if (!job.undo) all.push_back(job.transfer);
    }
    return all;
}

bool TransferQueue::idle() const {
    const std::lock_guard lock(mutex_);
    return waiting_.empty() && !running_ && finished_.empty();
}

std::int64_t TransferQueue::bytesLeft() const {
    const std::lock_guard lock(mutex_);
    std::int64_t left = 0;
    if (running_ && !running_->undo) {
        left += std::max<std::int64_t>(0, running_->transfer.bytes - watch_.bytesCopied.load());
    }
    for (const Job& job : waiting_) left += job.undo ? 0 : job.transfer.bytes;
    return left;
}

bool TransferQueue::canUndo() const {
    const std::lock_guard lock(mutex_);
    int transfers = 0;
    if (running_ && !running_->undo) ++transfers;
    for (const Job& job : waiting_) transfers += job.undo ? 0 : 1;
    return transfers + historySize_ - undosWaiting_ > 0;
}

TransferOutcome TransferQueue::transferNow(const QueuedTransfer& transfer) {
    return run(transfer, nullptr);
}

UndoOutcome TransferQueue::undoNow() {
    const std::lock_guard run(runMutex_);
    UndoOutcome outcome = history_.undoLast(files_);
    const std::lock_guard lock(mutex_);
    historySize_ = history_.size();
    return outcome;
}

TransferOutcome TransferQueue::run(const QueuedTransfer& transfer, CopyWatch* watch) {
    const std::lock_guard run(runMutex_);
    TransferOutcome outcome;
    if (transfer.stillShown && !transfer.stillShown()) {
        outcome.result = TransferResult::NotShown;
        outcome.sourcePath = transfer.request.sourceFolder.joined(transfer.request.name);
        return outcome;
    }
    outcome = transferFile(files_, transfer.folder, transfer.request, watch);
    history_.record(transfer.request, outcome);
    const std::lock_guard lock(mutex_);
    historySize_ = history_.size();
    return outcome;
}

void TransferQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        running_ = std::move(waiting_.front());
        waiting_.pop_front();
        if (running_->undo) --undosWaiting_;
        watch_.bytesCopied = 0;
        watch_.cancelled = false;
        const Job job = *running_;
        lock.unlock();

        TransferOutcome transferred;
        UndoOutcome undone;
        if (job.undo) {
            undone = undoNow();
        } else {
            transferred = run(job.transfer, &watch_);
        }

        lock.lock();
        if (transferred.result == TransferResult::NumbersRanOut) {
            // The program ends on this result: what waits behind it never runs, not even
            // while the message is read.
            numbersRanOut_ = true;
            waiting_.clear();
            undosWaiting_ = 0;
        }
        running_.reset();
        ended_.notify_all();
        // Handed over in order under the lock, and asked for by a bare queued call: a result
        // inside the call would be left to Qt's own locking, which a thread checker cannot see.
        finished_.push_back(Finished{job, transferred, undone});
        QMetaObject::invokeMethod(this, "deliverNext", Qt::QueuedConnection);
    }
}

void TransferQueue::deliverNext() {
    std::optional<Finished> next;
    {
        const std::lock_guard lock(mutex_);
        if (finished_.empty()) return;
        next = std::move(finished_.front());
        finished_.pop_front();
    }
    if (next->job.undo) {
        emit undoFinished(next->undone);
    } else {
        emit transferFinished(next->job.transfer, next->transferred);
    }
    emit changed();
}

}  // namespace zubrik
