// SPDX-License-Identifier: MIT
#include "ui/controls/listing_worker.h"

#include <utility>

namespace zubrik {

// Runs jobs on one thread through a one-place slot: run() fills waiting_ under the mutex and wakes
// work(), which empties it, while the destructor sets stopping_ and joins.
ListingWorker::~ListingWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_ = nullptr;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void ListingWorker::run(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(job);
        if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    }
    wake_.notify_one();
}

void ListingWorker::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_ != nullptr; });
        if (stopping_) return;
        std::function<void()> job = std::exchange(waiting_, nullptr);
        // Unlocked for the job's whole run, so run() can replace the waiting job without blocking
        // behind a slow one.
        lock.unlock();
        job();
        // The job's captures go before the lock is taken again, outside it.
        job = nullptr;
        lock.lock();
    }
}

}  // namespace zubrik
