// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <QImage>

namespace zubrik {

// A progressive JPEG at an eighth of its size, each pixel the average of its block (its DC
// coefficient), read from the device's current position. Only the DC scans are decoded and
// the others passed over, so the memory is two bytes a block and the picture at 1/8: a
// 16000 x 16000 picture takes about 28 MB, where libjpeg keeps every coefficient (750 MB).
// A null image for what it cannot read: not progressive Huffman, not grey or YCbCr, faulty,
// or of more than mostPixels pixels (the frame's size is all a short file needs to claim).
QImage jpegDcPreview(QIODevice& device, qint64 mostPixels);

}  // namespace zubrik
