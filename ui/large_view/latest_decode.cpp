// SPDX-License-Identifier: MIT
#include "ui/large_view/latest_decode.h"

#include <QMetaObject>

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
    pool_.start([this, job = std::move(request.job), done = std::move(request.done)] {
        LoadedPicture picture = job();
        // Posted to this object, which outlives the worker: its destructor waits.
        QMetaObject::invokeMethod(
            this,
            [this, done, picture = std::move(picture)] {
                running_ = false;
                // The next one first, so that a request `done` makes waits behind it.
                if (waiting_) {
                    Request next = std::move(*waiting_);
                    waiting_.reset();
                    start(std::move(next));
                }
                done(picture);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace zubrik
