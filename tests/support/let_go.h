// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/gate.h"
#include "tests/support/recording_platform.h"

namespace zubrik::test {

// Opens the gate and takes the platform's hook away when it goes, however the test ends: a
// worker left at the gate would hold up the end of what it works for.
class LetGo {
public:
    LetGo(Gate& gate, RecordingPlatform& platform) : gate_(gate), platform_(platform) {}
    ~LetGo() {
        gate_.open();
        platform_.beforeOperation = nullptr;
    }
    LetGo(const LetGo&) = delete;
    LetGo& operator=(const LetGo&) = delete;

private:
    Gate& gate_;
    RecordingPlatform& platform_;
};

}  // namespace zubrik::test
