// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

namespace zubrik::test {

// The picture as a progressive JPEG, as Qt's writer makes it (libjpeg's standard script).
QByteArray progressiveJpeg(const QImage& image);

// The picture as a progressive JPEG written by libjpeg itself, its luma sampled `across` by
// `down` times as finely as its chroma (2 by 2 is 4:2:0, 1 by 1 is 4:4:4); grey: luma alone.
QByteArray progressiveJpegSampled(const QImage& image, int across, int down, bool grey = false);

// A small JPEG of one colour whose frame claims width x height: the data stays that of the
// small one.
QByteArray jpegClaiming(bool progressive, int width, int height, QRgb colour = qRgb(200, 40, 40));

namespace detail {

// Where each scan's share of the file ends: after its coded data, at the next marker that is
// not a restart (a coded 0xFF is followed by 0x00).
inline qsizetype scanEnd(const QByteArray& jpeg, qsizetype scan) {
    for (qsizetype at = jpeg.indexOf('\xFF', scan + 2); at >= 0 && at + 1 < jpeg.size();
         at = jpeg.indexOf('\xFF', at + 1)) {
        const auto next = static_cast<unsigned char>(jpeg[at + 1]);
        if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7)) return at;
    }
    return -1;
}

}  // namespace detail

// The JPEG with its smallest scan repeated `extra` more times: each copy costs little space
// and a whole new pass over every block for the decoder. Empty when it finds no scan.
// Written in the header, without GoogleTest, so that the benchmarks can use it too.
inline QByteArray withSmallestScanRepeated(const QByteArray& jpeg, int extra) {
    // A scan's share starts where the one before ends, so that it takes along the Huffman
    // tables it uses; the copies go right after it, where those tables are in force.
    qsizetype start = -1;
    qsizetype length = 0;
    qsizetype previousEnd = -1;
    for (qsizetype scan = jpeg.indexOf("\xFF\xDA"); scan >= 0;) {
        const qsizetype end = detail::scanEnd(jpeg, scan);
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
