// SPDX-License-Identifier: MIT
#include "tests/support/exif_bytes.h"

namespace zubrik::test {

void putTiff16(QByteArray& out, std::uint32_t value, TiffOrder order) {
    const char high = char((value >> 8) & 0xFF);
    const char low = char(value & 0xFF);
    if (order == TiffOrder::Intel) {
        out.append(low).append(high);
    } else {
        out.append(high).append(low);
    }
}

void putTiff32(QByteArray& out, std::uint32_t value, TiffOrder order) {
    if (order == TiffOrder::Intel) {
        putTiff16(out, value & 0xFFFF, order);
        putTiff16(out, value >> 16, order);
    } else {
        putTiff16(out, value >> 16, order);
        putTiff16(out, value & 0xFFFF, order);
    }
}

namespace {

// A two-byte entry count, twelve bytes per entry and the four-byte offset of the next IFD: two
// entries take 2 + 24 + 4 = 30 bytes.
std::uint32_t ifdSize(const TiffIfd& ifd) { return 2 + 12 * std::uint32_t(ifd.entries.size()) + 4; }

// Writes the IFD at out's end; values too long for their entries go to data, which starts at
// dataAt in the block.
void writeIfd(QByteArray& out, const TiffIfd& ifd, QByteArray& data, std::uint32_t dataAt,
              TiffOrder order) {
    putTiff16(out, std::uint16_t(ifd.entries.size()), order);
    for (const TiffEntry& entry : ifd.entries) {
        putTiff16(out, entry.tag, order);
        putTiff16(out, entry.type, order);
        putTiff32(out, entry.count, order);
        if (entry.value.size() <= 4 && !entry.offsetOverride) {
            out.append(entry.value.leftJustified(4, '\0', true));
            continue;
        }
        putTiff32(out, entry.offsetOverride.value_or(dataAt + std::uint32_t(data.size())), order);
        data.append(entry.value);
        if (data.size() % 2 != 0) data.append('\0');  // values start on a word
    }
    putTiff32(out, ifd.nextOverride.value_or(0), order);
}

}  // namespace

TiffEntry asciiEntry(std::uint16_t tag, const QByteArray& text, TiffOrder) {
    // The count includes the closing NUL, so "abc" counts 4 and still fits inside its entry.
    return TiffEntry{tag, kTiffAscii, std::uint32_t(text.size() + 1), text + '\0', {}};
}

TiffEntry shortEntry(std::uint16_t tag, std::uint16_t value, TiffOrder order) {
    QByteArray bytes;
    putTiff16(bytes, value, order);
    return TiffEntry{tag, kTiffShort, 1, bytes, {}};
}

TiffEntry longEntry(std::uint16_t tag, std::uint32_t value, TiffOrder order) {
    QByteArray bytes;
    putTiff32(bytes, value, order);
    return TiffEntry{tag, kTiffLong, 1, bytes, {}};
}

TiffEntry rationalEntry(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator,
                        TiffOrder order) {
    QByteArray bytes;
    putTiff32(bytes, numerator, order);
    putTiff32(bytes, denominator, order);
    return TiffEntry{tag, kTiffRational, 1, bytes, {}};
}

QByteArray tiffBlock(const TiffIfd& ifd0, const TiffIfd& exif, TiffOrder order) {
    TiffIfd first = ifd0;
    const bool hasExif = !exif.entries.empty();
    if (hasExif) first.entries.push_back(longEntry(kTagExifIfd, 0, order));  // set below
    const std::uint32_t exifAt = kFirstIfdOffset + ifdSize(first);
    if (hasExif) first.entries.back() = longEntry(kTagExifIfd, exifAt, order);
    const std::uint32_t dataAt = exifAt + (hasExif ? ifdSize(exif) : 0);

    QByteArray out = order == TiffOrder::Intel ? QByteArray("II") : QByteArray("MM");
    putTiff16(out, 42, order);
    putTiff32(out, kFirstIfdOffset, order);
    QByteArray data;
    writeIfd(out, first, data, dataAt, order);
    if (hasExif) writeIfd(out, exif, data, dataAt, order);
    return out + data;
}

// Without any Exif field the second list stays empty, and the block then has neither an Exif IFD
// nor a pointer to one.
QByteArray tiffBlock(const CameraShot& shot, TiffOrder order) {
    TiffIfd ifd0;
    TiffIfd exif;
    if (!shot.make.isEmpty()) ifd0.entries.push_back(asciiEntry(kTagMake, shot.make, order));
    if (!shot.model.isEmpty()) ifd0.entries.push_back(asciiEntry(kTagModel, shot.model, order));
    if (shot.orientation) {
        ifd0.entries.push_back(shortEntry(kTagOrientation, *shot.orientation, order));
    }
    // Entries in ascending tag order, as the format asks.
    if (shot.exposureTime) {
        exif.entries.push_back(rationalEntry(kTagExposureTime, shot.exposureTime->first,
                                             shot.exposureTime->second, order));
    }
    if (shot.fNumber) {
        exif.entries.push_back(
            rationalEntry(kTagFNumber, shot.fNumber->first, shot.fNumber->second, order));
    }
    if (shot.iso) exif.entries.push_back(shortEntry(kTagIsoSpeedRatings, *shot.iso, order));
    if (shot.isoSpeed) exif.entries.push_back(longEntry(kTagIsoSpeed, *shot.isoSpeed, order));
    if (!shot.dateTaken.isEmpty()) {
        exif.entries.push_back(asciiEntry(kTagDateTimeOriginal, shot.dateTaken, order));
    }
    if (!shot.dateDigitized.isEmpty()) {
        exif.entries.push_back(asciiEntry(kTagDateTimeDigitized, shot.dateDigitized, order));
    }
    if (shot.focalLength) {
        exif.entries.push_back(rationalEntry(kTagFocalLength, shot.focalLength->first,
                                             shot.focalLength->second, order));
    }
    if (shot.focalLength35mm) {
        exif.entries.push_back(shortEntry(kTagFocalLength35mm, *shot.focalLength35mm, order));
    }
    if (!shot.lens.isEmpty()) exif.entries.push_back(asciiEntry(kTagLensModel, shot.lens, order));
    return tiffBlock(ifd0, exif, order);
}

QByteArray withApp1(const QByteArray& jpeg, const QByteArray& payload,
                    std::optional<std::uint16_t> lengthOverride) {
    QByteArray segment("\xFF\xE1", 2);
    putTiff16(segment, lengthOverride.value_or(std::uint16_t(payload.size() + 2)),
              TiffOrder::Motorola);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray withExif(const QByteArray& jpeg, const QByteArray& tiff) {
    // The explicit size keeps both NULs, where a plain C string would end.
    return withApp1(jpeg, QByteArray("Exif\0\0", 6) + tiff);
}

}  // namespace zubrik::test
