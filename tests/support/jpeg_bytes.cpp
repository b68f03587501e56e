#include "tests/support/jpeg_bytes.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace zubrik::test {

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

QByteArray withLastScanRepeated(const QByteArray& jpeg, int extra) {
    // Coded data never holds 0xFF 0xDA or 0xFF 0xD9: a 0xFF there is followed by 0x00.
    const qsizetype scan = jpeg.lastIndexOf("\xFF\xDA");
    const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
    EXPECT_GT(scan, 0);
    EXPECT_GT(end, scan);
    const QByteArray once = jpeg.mid(scan, end - scan);
    return jpeg.left(end) + once.repeated(extra) + jpeg.mid(end);
}

}  // namespace zubrik::test
