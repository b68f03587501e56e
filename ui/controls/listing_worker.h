#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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

}  // namespace zubrik
