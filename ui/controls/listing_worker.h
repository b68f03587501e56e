// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace zubrik {

// How a list reads its folder: here and now, for code that needs the lines at once, or on the
// list's worker, the lines coming a moment later.
enum class Listing { Wait, InBackground };

// One thread that reads folders for one list, so that a slow folder never holds up the
// window. One job runs at a time; a job asked for while one runs waits, and a newer one takes
// the place of any still waiting, as only the latest reading of a folder matters. A job hands
// its result back itself (a queued call to the list).
class ListingWorker {
public:
    ListingWorker() = default;
    ListingWorker(const ListingWorker&) = delete;
    ListingWorker& operator=(const ListingWorker&) = delete;
    // Drops the job waiting and waits for the one running.
    ~ListingWorker();

    void run(std::function<void()> job);

private:
    void work();

    std::mutex mutex_;  // guards the two below
    std::function<void()> waiting_;
    bool stopping_ = false;
    std::condition_variable wake_;
    std::thread thread_;  // started with the first job: a list read only at once needs none
};

// A worker's latest result, waiting for its list to take it on the GUI thread. The worker puts
// it here under a lock and then asks for the taking with a bare queued call: handing the result
// inside the queued call would leave it to Qt's own locking, which a thread checker cannot see.
template <typename Result>
class Handover {
public:
    void put(Result result) {
        const std::lock_guard lock(mutex_);
        result_ = std::move(result);  // an older one not yet taken is of no use now
    }
    std::optional<Result> take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(result_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::optional<Result> result_;
};

}  // namespace zubrik
