// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <optional>
#include <utility>

#include "ui/controls/listing.h"

namespace zubrik {

// A worker's latest result, waiting for the window to take it on the GUI thread. The worker puts
// it here under a lock and then asks for the taking with a bare queued call: handing the result
// inside the queued call would leave it to Qt's own locking, which a thread checker cannot see.
// The lists hand their readings back through WorkQueue; this stays for the window's own decode
// until that does too.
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
