// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <optional>

#include "platform/pictures/picture_decoder.h"

namespace zubrik {

// Runs one decode at a time on a worker thread of its own and hands each result back on the
// GUI thread. A request made while one runs waits, and a later one takes its place: a view
// that moves on quickly gets the newest picture, not every one on the way there.
class LatestDecode : public QObject {
    Q_OBJECT
public:
    using Job = std::function<LoadedPicture()>;  // runs on the worker: no widget in it
    using Done = std::function<void(const LoadedPicture&)>;

    explicit LatestDecode(QObject* parent = nullptr);
    // Waits for the decode that runs; the waiting one is dropped.
    ~LatestDecode() override;

    void request(Job job, Done done);
    // Drops the waiting request; the running one's result still comes.
    void dropWaiting() { waiting_.reset(); }
    bool isBusy() const { return running_ || waiting_.has_value(); }

private:
    struct Request {
        Job job;
        Done done;
    };
    void start(Request request);
    // Called by name from the worker: its picture waits in decoded_, under the lock, since a
    // result carried in the queued call is left to Qt's locking, which a thread checker
    // cannot see.
    Q_INVOKABLE void finish();

    QThreadPool pool_;
    bool running_ = false;
    Done runningDone_;  // what the running decode's result goes to
    std::optional<Request> waiting_;
    std::mutex mutex_;  // guards decoded_ and job_
    Job job_;           // the decode the worker runs next
    std::optional<LoadedPicture> decoded_;
};

}  // namespace zubrik
