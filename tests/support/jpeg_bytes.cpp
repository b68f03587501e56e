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

namespace {

// Where each scan's share of the file ends: after its coded data, at the next marker that is
// not a restart (a coded 0xFF is followed by 0x00).
qsizetype scanEnd(const QByteArray& jpeg, qsizetype scan) {
    for (qsizetype at = jpeg.indexOf('\xFF', scan + 2); at >= 0 && at + 1 < jpeg.size();
         at = jpeg.indexOf('\xFF', at + 1)) {
        const auto next = static_cast<unsigned char>(jpeg[at + 1]);
        if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7)) return at;
    }
    return -1;
}

}  // namespace

QByteArray withSmallestScanRepeated(const QByteArray& jpeg, int extra) {
    // A scan's share starts where the one before ends, so that it takes along the Huffman
    // tables it uses; the copies go right after it, where those tables are in force.
    qsizetype start = -1;
    qsizetype length = 0;
    qsizetype previousEnd = -1;
    for (qsizetype scan = jpeg.indexOf("\xFF\xDA"); scan >= 0;) {
        const qsizetype end = scanEnd(jpeg, scan);
        if (end < 0) break;
        const qsizetype from = previousEnd >= 0 ? previousEnd : scan;
        if (start < 0 || end - from < length) {
            start = from;
            length = end - from;
        }
        previousEnd = end;
        scan = jpeg.indexOf("\xFF\xDA", end);
    }
    if (start < 0) return {};
    return jpeg.left(start + length) + jpeg.mid(start, length).repeated(extra) +
           jpeg.mid(start + length);
}

}  // namespace zubrik::test
