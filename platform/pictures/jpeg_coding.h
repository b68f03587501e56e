// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <QSize>

#include <array>

namespace zubrik {

// How a JPEG's frame is coded, read from its markers. A sequential picture decoded small
// needs little memory whatever its size; a progressive one keeps every coefficient of the
// whole picture while it decodes.
enum class JpegCoding { Sequential, Progressive, Unknown };

// The frame header: its coding, its size as stored, and each component's sampling factors.
struct JpegFrame {
    struct Sampling {
        int across = 1;
        int down = 1;
    };
    JpegCoding coding = JpegCoding::Unknown;
    QSize size;  // empty when the header gives none (a height to come in a DNL marker)
    int components = 0;
    std::array<Sampling, 4> sampling{};
};

// The most memory the coefficients of a progressive JPEG may take in a decode: libjpeg keeps
// them all, whatever part is asked for, about 3 bytes a pixel at 4:2:0 and 6 at 4:4:4.
constexpr qint64 kMostJpegCoefficientBytes = qint64{512} * 1024 * 1024;

// Reads from the device's current position, which it leaves moved on.
JpegFrame jpegFrame(QIODevice& device);
inline JpegCoding jpegCoding(QIODevice& device) { return jpegFrame(device).coding; }

// The bytes libjpeg lays out for the whole picture's coefficients when it decodes a
// progressive frame: 128 a block of each component, its rows and columns of blocks rounded up
// to whole sampling units. 0 for a sequential frame, which needs none; -1 when the frame does
// not say (no size, or not a frame read).
qint64 wholeCoefficientBytes(const JpegFrame& frame);

}  // namespace zubrik
