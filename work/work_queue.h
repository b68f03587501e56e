// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "work/cancel_token.h"

namespace zubrik {

// What becomes of a job asked for while others wait.
enum class Waiting {
    InOrder,     // it waits behind them: every job runs, in the order asked
    NewestWins,  // it takes the place of those waiting, which never run: only the latest matters
};

// The one way work leaves the GUI thread. Jobs run on the queue's own worker threads; each
// result comes back on the thread that owns the queue, through `done`, in the order the jobs
// ended. A job gets a cancel token: once it is cancelled its result is not handed back.
//
// The hand-back goes through a lock of this class, and only a bare signal crosses threads
// through Qt: Qt's own locking is not built for the thread checker, ours is, so it can follow
// every result from the worker to the owner.
class WorkQueue : public QObject {
    Q_OBJECT
public:
    explicit WorkQueue(Waiting waiting, int workers = 1, QObject* parent = nullptr);
    // The running jobs are told to stop and waited for; the waiting ones never run; nothing
    // is handed back any more.
    ~WorkQueue() override;
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Runs `job` on a worker and hands its result to `done` on the owner's thread.
    template <typename Result>
    CancelToken run(std::function<Result(const CancelToken&)> job,
                    std::function<void(Result)> done) {
        CancelToken token;
        post(Job{[job = std::move(job),
                  done = std::move(done)](const CancelToken& asked) mutable -> Delivery {
                     Result result = job(asked);
                     return [done = std::move(done), result = std::move(result)]() mutable {
                         if (done) done(std::move(result));
                     };
                 },
                 token});
        return token;
    }
    // A job without a result; `done` (if any) runs on the owner's thread once it ended.
    CancelToken run(std::function<void(const CancelToken&)> job, std::function<void()> done = {});

    // The jobs not started yet never run.
    void dropWaiting();
    // The same, and the running ones are told to stop: none of them is handed back.
    void cancelAll();
    // Nothing waits, runs or is on its way back.
    bool idle() const;
    // A job waits or runs, or a result waits to be handed back. The result being handed back
    // now does not count, as it does for idle(): inside `done` this says whether more is to come.
    bool busy() const;
    // Blocks the calling thread until no job waits or runs, or the limit passes; true if none
    // does. What they handed back still comes through the owner's event loop.
    bool waitWhileBusy(std::chrono::milliseconds limit);

signals:
    // The last result was handed back and nothing waits or runs.
    void becameIdle();
    // From a worker: a result waits in the queue (connected to the owner's side).
    void handedBack();

private:
    using Delivery = std::function<void()>;
    struct Job {
        std::function<Delivery(const CancelToken&)> work;
        CancelToken token;
    };
    struct Finished {
        Delivery delivery;
        CancelToken token;
    };

    void post(Job job);
    void work();
    void deliver();
    bool idleLocked() const;

    const Waiting waiting_;
    const int workers_;
    mutable std::mutex mutex_;  // guards everything below but the threads
    std::condition_variable wake_;
    std::condition_variable ended_;  // a running job ended
    std::deque<Job> queue_;
    std::list<CancelToken> running_;
    std::deque<Finished> finished_;
    bool delivering_ = false;
    bool stopping_ = false;
    std::vector<std::thread> threads_;  // started as jobs come, up to workers_
};

}  // namespace zubrik
