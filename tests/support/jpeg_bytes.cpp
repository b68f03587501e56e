// SPDX-License-Identifier: MIT
#include "tests/support/jpeg_bytes.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace zubrik::test {

// Encodes the picture in memory with Qt's writer and looks for the progressive frame marker, FF
// C2; a failed check marks the test failed but still returns the bytes.
QByteArray progressiveJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    EXPECT_GE(bytes.indexOf("\xFF\xC2"), 0) << "not progressive";
    return bytes;
}

}  // namespace zubrik::test
