// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace zubrik::test {

// Holds a worker at a chosen step until the test lets it go: a platform hook calls pass().
class Gate {
public:
    // Waits, on the worker, until the gate is opened.
    void pass() {
        reached_ = true;
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    bool reached() const { return reached_; }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    std::atomic<bool> reached_ = false;
};

}  // namespace zubrik::test
