// SPDX-License-Identifier: MIT
#include "ui/large_view/latest_decode.h"

#include <QMetaObject>

#include <utility>

namespace zubrik {

LatestDecode::LatestDecode(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

LatestDecode::~LatestDecode() {
    waiting_.reset();
    pool_.waitForDone();
}

void LatestDecode::request(Job job, Done done) {
    Request next{std::move(job), std::move(done)};
    if (running_) {
        waiting_ = std::move(next);
        return;
    }
    start(std::move(next));
}

void LatestDecode::start(Request request) {
    running_ = true;
    runningDone_ = std::move(request.done);
    {
        // Handed to the worker under the lock rather than inside the pool's job.
        const std::lock_guard lock(mutex_);
        job_ = std::move(request.job);
    }
    pool_.start([this] {
        Job job;
        {
            const std::lock_guard lock(mutex_);
            job = std::exchange(job_, nullptr);
        }
        LoadedPicture picture = job();
        {
            const std::lock_guard lock(mutex_);
            decoded_ = std::move(picture);
        }
        // Posted to this object, which outlives the worker: its destructor waits.
        QMetaObject::invokeMethod(this, "finish", Qt::QueuedConnection);
    });
}

void LatestDecode::finish() {
    std::optional<LoadedPicture> picture;
    {
        const std::lock_guard lock(mutex_);
        picture = std::exchange(decoded_, std::nullopt);
    }
    if (!picture) return;
    running_ = false;
    const Done done = std::exchange(runningDone_, nullptr);
    // The next one first, so that a request `done` makes waits behind it.
    if (waiting_) {
        Request next = std::move(*waiting_);
        waiting_.reset();
        start(std::move(next));
    }
    if (done) done(*picture);
}

}  // namespace zubrik
