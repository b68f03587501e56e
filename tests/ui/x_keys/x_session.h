// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "tests/ui/x_keys/late_press_link.h"

namespace zubrik::test {

// What this executable's main set up before the application started: the X server's display,
// the link the program reaches it through, or why there is none.
struct XSession {
    int serverDisplay = -1;
    LatePressLink* link = nullptr;
    std::string why;
};

const XSession& xSession();

}  // namespace zubrik::test
