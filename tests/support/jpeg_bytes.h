#pragma once

#include <QByteArray>
#include <QImage>

namespace zubrik::test {

// The picture as a progressive JPEG, as Qt's writer makes it (libjpeg's standard script).
QByteArray progressiveJpeg(const QImage& image);

// The JPEG with its smallest scan repeated `extra` more times: each copy costs little space
// and a whole new pass over every block for the decoder. Empty when it finds no scan.
QByteArray withSmallestScanRepeated(const QByteArray& jpeg, int extra);

}  // namespace zubrik::test
