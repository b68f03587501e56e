// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QImage>
#include <QImageIOHandler>

#include "platform/error_number.h"
#include "platform/file_name.h"

namespace zubrik {

// What every way of decoding a picture shares: opening the file, and turning it upright.

// Opens the file for reading only if it is a regular file, without ever waiting on a FIFO.
ErrorNumber openRegularFile(const FileName& path, QFile& file);

inline bool turnsSideways(QImageIOHandler::Transformations transformation) {
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

// The most pixels a whole decode may have under the allocation limit; 0 for no limit.
qint64 mostPixelsDecodedWhole();

// Turns the picture upright as the reader would have.
QImage upright(const QImage& image, QImageIOHandler::Transformations transformation);

}  // namespace zubrik
