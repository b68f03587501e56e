#pragma once

#include <QByteArray>
#include <QImage>

namespace zubrik::test {

// The picture as a progressive JPEG, as Qt's writer makes it (libjpeg's standard script).
QByteArray progressiveJpeg(const QImage& image);

// The JPEG with its last scan repeated `extra` more times before the end marker: each copy
// is a whole new pass over every block for the decoder.
QByteArray withLastScanRepeated(const QByteArray& jpeg, int extra);

}  // namespace zubrik::test
