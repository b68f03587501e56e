// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

#include "tests/support/recording_platform.h"

namespace zubrik::test {

// Holds the workers at chosen operations on chosen files (by name) until the test lets them
// go, as a slow card holds them at its own pace. The GUI thread is never held.
class HeldReads {
public:
    explicit HeldReads(RecordingPlatform& platform) {
        platform.beforeOperation = [this](Operation operation, const FileName& path) {
            pass(operation, path);
        };
    }
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;
    ~HeldReads() { releaseAll(); }

    void hold(Operation operation, const QString& name) {
        const std::lock_guard lock(mutex_);
        held_.insert({operation, name});
    }
    void release(Operation operation, const QString& name) {
        const std::lock_guard lock(mutex_);
        held_.erase({operation, name});
        changed_.notify_all();
    }
    void releaseAll() {
        const std::lock_guard lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    // A worker waits at the operation.
    bool isHeld(Operation operation, const QString& name) {
        const std::lock_guard lock(mutex_);
        return waiting_.contains({operation, name});
    }

private:
    using Step = std::pair<Operation, QString>;

    void pass(Operation operation, const FileName& path) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
        const Step step{operation, path.lastPart().shown()};
        std::unique_lock lock(mutex_);
        if (!held_.contains(step)) return;
        waiting_.insert(step);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_.contains(step); });
        waiting_.erase(waiting_.find(step));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<Step> held_;
    std::multiset<Step> waiting_;
};

}  // namespace zubrik::test
