// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QImage>

namespace zubrik {

// The program's own icon, drawn in code: a photo sliding into a folder. Any size renders the
// same design; the 32 x 32 one is reduced to 256 colours as the window icon.
QImage renderAppIcon(int size);
QIcon appIcon();

}  // namespace zubrik
