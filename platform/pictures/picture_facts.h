// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

#include "platform/file_name.h"

namespace zubrik {

// A value EXIF stores as a fraction, kept as written: 10/2500 s is not 1/250 s to a reader
// who wants to see what the camera said, and the text decides how to round it.
struct ExifRational {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;  // never 0

    double value() const { return double(numerator) / double(denominator); }
    friend bool operator==(const ExifRational&, const ExifRational&) = default;
};

// What can be told about a picture without decoding it. A field left empty is unknown: the
// file has no EXIF, does not carry that fact, or carries it in a form that makes no sense.
struct PictureFacts {
    std::optional<QSize> pixelSize;  // upright, as shown
    std::optional<qint64> fileBytes;
    std::optional<QDateTime> modified;  // the file's modification time

    // From EXIF. The date is the camera's own text ("2026:11:03 14:22:05"), which has no time
    // zone: it is shown as written, never converted.
    std::optional<QString> dateTaken;
    std::optional<QString> make;
    std::optional<QString> model;
    std::optional<QString> lens;
    std::optional<ExifRational> exposureTime;  // seconds
    std::optional<double> fNumber;
    std::optional<int> iso;
    std::optional<double> focalLength;  // millimetres
    std::optional<int> focalLength35mm;

    friend bool operator==(const PictureFacts&, const PictureFacts&) = default;
};

// Reads a picture file's facts: the file system's, the header's pixel size, and the EXIF of a
// JPEG. Only the file's head is read, whatever its size. Never throws; any thread, any number
// at once.
PictureFacts readPictureFacts(const FileName& path);

// The same from a whole file in memory; the byte count is the array's and no time is known.
PictureFacts readPictureFacts(const QByteArray& bytes);

}  // namespace zubrik
