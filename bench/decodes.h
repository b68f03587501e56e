// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "tests/support/platform.h"

namespace zubrik::bench {

// The main window's preview box.
constexpr int kBoxWidth = 273;
constexpr int kBoxHeight = 361;

// The size the preview shows a picture of this natural size at, in whole pixels.
QSize shownSize(QSize natural);

// The preview as the window asks for it: decoded by the platform at the shown size.
QImage previewPicture(Platform& platform, const QString& path);

// The plain way: the whole picture decoded, then smoothly scaled to the shown size.
QImage fullDecodeScaled(const QString& path);

}  // namespace zubrik::bench
