// SPDX-License-Identifier: MIT
#pragma once

#include <QThread>

#include <atomic>

#include "platform/file_name.h"
#include "tests/support/gate.h"
#include "tests/support/recording_platform.h"
#include "tests/support/wait_until.h"

namespace zubrik::test {

// Holds a worker's reading of one folder (either listing) until the test lets it go, after
// letting the first `passing` readings of it through. A reading on the GUI thread is let
// through and counted, as holding it there would hang the test.
class HeldFolder {
public:
    HeldFolder(RecordingPlatform& platform, const FileName& folder, int passing = 0)
        : platform_(platform), passing_(passing) {
        QThread* const gui = QThread::currentThread();
        platform_.beforeOperation = [this, gui, folder](Operation operation, const FileName& path) {
            if (operation != Operation::ListFolder || path != folder) return;
            if (QThread::currentThread() == gui) {
                ++onGuiThread_;
                return;
            }
            if (passing_-- > 0) return;
            gate_.pass();
        };
    }
    ~HeldFolder() {
        gate_.open();
        platform_.beforeOperation = nullptr;
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Runs the GUI thread's events until the worker is held; false if it never is.
    bool reached() const {
        return waitUntil([this] { return gate_.reached(); });
    }
    void release() { gate_.open(); }
    int readOnGuiThread() const { return onGuiThread_; }

private:
    RecordingPlatform& platform_;
    std::atomic<int> passing_;
    Gate gate_;
    std::atomic<int> onGuiThread_ = 0;
};

}  // namespace zubrik::test
