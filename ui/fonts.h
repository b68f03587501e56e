// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace zubrik {

// The slot boxes' Japanese sans, 9 points, with fallbacks for machines without it.
QFont slotFont(bool italic, bool bold);
// The serif of the exit button, 18 points, bold and italic.
QFont bossFont();

}  // namespace zubrik
