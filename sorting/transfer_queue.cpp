// SPDX-License-Identifier: MIT
#include "sorting/transfer_queue.h"

#include <algorithm>
#include <utility>

namespace zubrik {

namespace {

// One transfer's steps on the worker; `watch` is the running copy's.
TransferOutcome carryOut(FileSystem& files, const QueuedTransfer& transfer, CopyWatch* watch) {
    if (transfer.stillShown && !transfer.stillShown()) {
        TransferOutcome outcome;
        outcome.result = TransferResult::NotShown;
        outcome.sourcePath = transfer.request.sourceFolder.joined(transfer.request.name);
        return outcome;
    }
    return transferFile(files, transfer.folder, transfer.request, watch);
}

}  // namespace

TransferQueue::TransferQueue(FileSystem& files, QObject* parent) : QObject(parent), files_(files) {
    connect(&work_, &WorkQueue::becameIdle, this, [this] {
        if (idle()) emit becameIdle();
    });
}

TransferQueue::~TransferQueue() {
    // The running copy stops at its next piece and removes what it made; the queue, going
    // first of the members, waits for it and hands nothing back.
    waiting_.clear();
    if (watch_) watch_->cancelled = true;
}

int TransferQueue::add(QueuedTransfer transfer) {
    const int id = transfer.id = ++lastId_;
    // Once the numbers ran out the program ends: nothing asked after may start.
    if (!numbersRanOut_) waiting_.push_back(Job{false, std::move(transfer)});
    startNext();
    emit changed();
    return id;
}

void TransferQueue::addUndo() {
    if (numbersRanOut_) return;
    waiting_.push_back(Job{true, {}});
    ++undosWaiting_;
    startNext();
    emit changed();
}

std::optional<QueuedTransfer> TransferQueue::takeNewestWaiting() {
    // Behind an undo asked for later, a transfer is no longer the newest act.
    if (waiting_.empty() || waiting_.back().undo) return std::nullopt;
    std::optional<QueuedTransfer> taken = std::move(waiting_.back().transfer);
    waiting_.pop_back();
    emit changed();
    return taken;
}

std::vector<QueuedTransfer> TransferQueue::cancel(std::optional<QueuedTransfer>* stopping) {
    std::vector<QueuedTransfer> dropped;
    for (Job& job : waiting_) {
        if (!job.undo) dropped.push_back(std::move(job.transfer));
    }
    waiting_.clear();
    undosWaiting_ = 0;
    if (running_ && !running_->undo) {
        watch_->cancelled = true;
        if (stopping != nullptr) *stopping = running_->transfer;
    }
    emit changed();
    return dropped;
}

bool TransferQueue::waitWhileRunning(std::chrono::milliseconds limit) {
    return work_.waitWhileBusy(limit);
}

std::vector<QueuedTransfer> TransferQueue::pending() const {
    std::vector<QueuedTransfer> all;
    if (running_ && !running_->undo) all.push_back(running_->transfer);
    for (const Job& job : waiting_) {
        if (!job.undo) all.push_back(job.transfer);
    }
    return all;
}

bool TransferQueue::idle() const { return waiting_.empty() && !running_ && work_.idle(); }

std::int64_t TransferQueue::bytesLeft() const {
    std::int64_t left = 0;
    if (running_ && !running_->undo) {
        left += std::max<std::int64_t>(0, running_->transfer.bytes - watch_->bytesCopied.load());
    }
    for (const Job& job : waiting_) left += job.undo ? 0 : job.transfer.bytes;
    return left;
}

bool TransferQueue::canUndo() const {
    int transfers = 0;
    if (running_ && !running_->undo) ++transfers;
    for (const Job& job : waiting_) transfers += job.undo ? 0 : 1;
    // A running undo has taken its transfer out of the history already.
    return transfers + history_.size() - undosWaiting_ > 0;
}

void TransferQueue::startNext() {
    if (running_ || waiting_.empty()) return;
    running_ = std::move(waiting_.front());
    waiting_.pop_front();
    if (running_->undo) {
        --undosWaiting_;
        // The newest transfer that ran: the one before has handed its result back by now.
        work_.run<UndoOutcome>(
            [&files = files_, entry = history_.takeLast()](const CancelToken&) {
                return entry ? undoTransfer(files, *entry) : UndoOutcome{};
            },
            [this](const UndoOutcome& outcome) { undoEnded(outcome); });
        return;
    }
    watch_ = std::make_shared<CopyWatch>();
    work_.run<TransferOutcome>(
        [&files = files_, transfer = running_->transfer, watch = watch_](const CancelToken&) {
            return carryOut(files, transfer, watch.get());
        },
        [this](const TransferOutcome& outcome) { transferEnded(outcome); });
}

void TransferQueue::transferEnded(const TransferOutcome& outcome) {
    const QueuedTransfer transfer = std::move(running_->transfer);
    running_.reset();
    watch_.reset();
    history_.record(transfer.request, outcome);
    if (outcome.result == TransferResult::NumbersRanOut) {
        // The program ends on this result: what waits behind it never runs, not even while
        // the message is read.
        numbersRanOut_ = true;
        waiting_.clear();
        undosWaiting_ = 0;
    }
    // The worker goes on before the result is told, which may open a message.
    startNext();
    emit transferFinished(transfer, outcome);
    emit changed();
}

void TransferQueue::undoEnded(const UndoOutcome& outcome) {
    running_.reset();
    startNext();
    emit undoFinished(outcome);
    emit changed();
}

}  // namespace zubrik
