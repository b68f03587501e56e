// SPDX-License-Identifier: MIT
#include "work/work_queue.h"

#include <algorithm>

namespace zubrik {

WorkQueue::WorkQueue(Waiting waiting, int workers, QObject* parent)
    : QObject(parent), waiting_(waiting), workers_(std::max(1, workers)) {
    // Queued even when a worker is not involved, so that `done` never runs inside run().
    connect(this, &WorkQueue::handedBack, this, &WorkQueue::deliver, Qt::QueuedConnection);
}

WorkQueue::~WorkQueue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
        for (const CancelToken& token : running_) token.cancel();
        finished_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

CancelToken WorkQueue::run(std::function<void(const CancelToken&)> job,
                           std::function<void()> done) {
    return run<bool>(
        [job = std::move(job)](const CancelToken& token) {
            job(token);
            return true;
        },
        [done = std::move(done)](bool) {
            if (done) done();
        });
}

void WorkQueue::post(Job job) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (waiting_ == Waiting::NewestWins) queue_.clear();
        queue_.push_back(std::move(job));
        // One more thread while all there are busy, up to the limit.
        const std::size_t busy = running_.size() + queue_.size();
        if (threads_.size() < static_cast<std::size_t>(workers_) && busy > threads_.size()) {
            threads_.emplace_back([this] { work(); });
        }
    }
    wake_.notify_one();
}

void WorkQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        const auto mine = running_.insert(running_.end(), job.token);
        lock.unlock();

        Delivery delivery = job.work(job.token);

        lock.lock();
        running_.erase(mine);
        ended_.notify_all();
        if (stopping_) return;
        finished_.push_back(Finished{std::move(delivery), job.token});
        // Only a wake-up crosses through Qt; the result stays under our lock.
        emit handedBack();
    }
}

void WorkQueue::deliver() {
    // A `done` that asks for more, or runs the event loop (a message box), is not entered again.
    if (delivering_) return;
    delivering_ = true;
    bool took = false;
    for (;;) {
        Finished next;
        {
            const std::lock_guard lock(mutex_);
            if (finished_.empty()) break;
            next = std::move(finished_.front());
            finished_.pop_front();
        }
        took = true;
        if (!next.token.cancelled() && next.delivery) next.delivery();
    }
    delivering_ = false;
    // A wake-up whose result an earlier one took says nothing new.
    if (took && idle()) emit becameIdle();
}

void WorkQueue::dropWaiting() {
    const std::lock_guard lock(mutex_);
    queue_.clear();
}

void WorkQueue::cancelAll() {
    const std::lock_guard lock(mutex_);
    queue_.clear();
    for (const CancelToken& token : running_) token.cancel();
    for (const Finished& finished : finished_) finished.token.cancel();
}

bool WorkQueue::idle() const {
    const std::lock_guard lock(mutex_);
    return idleLocked();
}

bool WorkQueue::busy() const {
    const std::lock_guard lock(mutex_);
    return !queue_.empty() || !running_.empty() || !finished_.empty();
}

bool WorkQueue::idleLocked() const {
    return queue_.empty() && running_.empty() && finished_.empty() && !delivering_;
}

bool WorkQueue::waitWhileBusy(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, limit, [this] { return queue_.empty() && running_.empty(); });
}

}  // namespace zubrik
