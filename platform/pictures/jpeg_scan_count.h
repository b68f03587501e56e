// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>

namespace zubrik {

// The most scans a JPEG may have and still be decoded. libjpeg's progressive script writes 10
// (6 for grey), mozjpeg's searched scripts stay under 20, and a script that gives each of the
// 64 coefficients of each of three components a scan of its own writes 192. Every scan of a
// progressive picture walks all of its blocks again, so the decode time grows with the count:
// a file of one scan repeated 10,000 times took libjpeg 102 s. 256 lets through whatever an
// encoder makes and refuses such a file after one quick read.
constexpr int kMostJpegScans = 256;

// The number of scans (start-of-scan markers) of the JPEG at the device's current position,
// which it leaves moved on. It walks the marker segments and looks through the coded data
// between them for the next marker as libjpeg does, skipping stray bytes; it stops counting
// once the count passes `enough`, so a file made only of scans costs no more than reading it.
int jpegScanCount(QIODevice& device, int enough = kMostJpegScans);

struct JpegWalk {
    int scans = 0;
    // The walk came to an end-of-image marker. A file without one ends before its picture
    // does, or lacks no more than that marker: only a decode can tell which.
    bool endMarkerFound = false;
};

// The same walk, telling also how it ended.
JpegWalk walkJpeg(QIODevice& device, int enough = kMostJpegScans);

}  // namespace zubrik
