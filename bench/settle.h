// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace zubrik {
class Form1;
}

namespace zubrik::bench {

// Runs the event loop until done holds; false when it did not within five minutes. Spinning
// rather than sleeping, so that the moment is seen as it comes.
bool runUntil(const std::function<bool()>& done);

// Until the window has the selected picture on screen (the preview arrives from a worker).
bool untilPictureShown(Form1& window);
// Until nothing is on its way (Form1::settled) and the selected picture is on screen.
bool untilSettled(Form1& window);

}  // namespace zubrik::bench
