// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace zubrik {

// The JPEG with an EXIF block that says only the given orientation (EXIF's 1 to 8) in place of
// the EXIF blocks it had: a preview embedded in a RAW file is stored as the sensor saw it, and
// the RAW's own EXIF says how to turn it. The segments before the first scan are walked, the
// rest is copied as it is; what is no JPEG, or an orientation out of range, is left unchanged.
QByteArray jpegWithOrientation(const QByteArray& jpeg, int orientation);

}  // namespace zubrik
