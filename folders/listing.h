// SPDX-License-Identifier: MIT
#pragma once

namespace zubrik {

// How a list reads its folder: here and now, for code that needs the lines at once, or on the
// list's worker, the lines coming a moment later.
enum class Listing { Wait, InBackground };

}  // namespace zubrik
