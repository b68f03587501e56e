// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// EXIF blocks written by hand, so that a test controls every count and offset, and the JPEGs
// that carry them. Without GoogleTest, so that the benchmarks and seed makers can use it too.
namespace zubrik::test {

enum class TiffOrder { Intel, Motorola };  // "II" little-endian, "MM" big-endian

enum TiffType : std::uint16_t {
    kTiffAscii = 2,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffRational = 5,
};

struct TiffEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = kTiffAscii;
    std::uint32_t count = 0;
    QByteArray value;  // in the block's byte order; more than four bytes go to the data area
    // Where the entry says its value is, instead of where it was put.
    std::optional<std::uint32_t> offsetOverride;
};

struct TiffIfd {
    std::vector<TiffEntry> entries;
    // The offset of the next IFD instead of 0 (none).
    std::optional<std::uint32_t> nextOverride;
};

// The lowest 16 or 32 bits of the value appended in the given byte order.
void putTiff16(QByteArray& out, std::uint32_t value, TiffOrder order);
void putTiff32(QByteArray& out, std::uint32_t value, TiffOrder order);

// Entries for the common types, in the given byte order.
TiffEntry asciiEntry(std::uint16_t tag, const QByteArray& text, TiffOrder order);
TiffEntry shortEntry(std::uint16_t tag, std::uint16_t value, TiffOrder order);
TiffEntry longEntry(std::uint16_t tag, std::uint32_t value, TiffOrder order);
TiffEntry rationalEntry(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator,
                        TiffOrder order);

// The offset IFD0 is written at: right after the TIFF header.
constexpr std::uint32_t kFirstIfdOffset = 8;
// The tags used here.
enum ExifTag : std::uint16_t {
    kTagMake = 0x010F,
    kTagModel = 0x0110,
    kTagOrientation = 0x0112,
    kTagExifIfd = 0x8769,
    kTagExposureTime = 0x829A,
    kTagFNumber = 0x829D,
    kTagIsoSpeedRatings = 0x8827,
    kTagRecommendedExposureIndex = 0x8832,
    kTagIsoSpeed = 0x8833,
    kTagDateTimeOriginal = 0x9003,
    kTagDateTimeDigitized = 0x9004,
    kTagFocalLength = 0x920A,
    kTagFocalLength35mm = 0xA405,
    kTagLensModel = 0xA434,
};

// A TIFF block: IFD0, then (when it has entries) the Exif IFD, pointed at by an entry added
// to IFD0, then the values that do not fit in their entries.
QByteArray tiffBlock(const TiffIfd& ifd0, const TiffIfd& exif, TiffOrder order);

// A shot as a camera describes it; every field left out is not written.
struct CameraShot {
    QByteArray make, model, lens, dateTaken, dateDigitized;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> exposureTime, fNumber, focalLength;
    std::optional<std::uint16_t> iso, focalLength35mm, orientation;
    std::optional<std::uint32_t> isoSpeed;
};
QByteArray tiffBlock(const CameraShot& shot, TiffOrder order = TiffOrder::Intel);

// The JPEG with an APP1 segment of the given payload right after its start marker; exifApp1
// puts "Exif\0\0" before the block. The length field is the payload's unless told.
QByteArray withApp1(const QByteArray& jpeg, const QByteArray& payload,
                    std::optional<std::uint16_t> lengthOverride = std::nullopt);
QByteArray withExif(const QByteArray& jpeg, const QByteArray& tiff);

}  // namespace zubrik::test
