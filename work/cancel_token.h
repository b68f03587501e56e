// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <memory>

namespace zubrik {

// Shared by a job and whoever asked for it: the asker says stop, the job looks between its
// steps. Copies share the one flag.
class CancelToken {
public:
    CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    bool cancelled() const { return flag_->load(std::memory_order_acquire); }
    void cancel() const { flag_->store(true, std::memory_order_release); }
    // The flag itself, for code below this room that takes a plain atomic.
    std::atomic<bool>& flag() const { return *flag_; }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace zubrik
