// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>

namespace zubrik {

// How a JPEG's frame is coded, read from its markers. A sequential picture decoded small
// needs little memory whatever its size; a progressive one keeps every coefficient of the
// whole picture while it decodes.
enum class JpegCoding { Sequential, Progressive, Unknown };

// Reads from the device's current position, which it leaves moved on.
JpegCoding jpegCoding(QIODevice& device);

}  // namespace zubrik
