// SPDX-License-Identifier: MIT
// The thumbnail a camera keeps in a JPEG's EXIF, shown while the whole picture is read.
#include "platform/pictures/exif_thumbnail.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/pictures/jpeg_exif_segment.h"
#include "platform/pictures/picture_facts.h"
#include "platform/pictures/picture_file.h"

namespace zubrik {

namespace {

constexpr std::uint16_t kTagThumbnailOffset = 0x0201;  // JPEGInterchangeFormat
constexpr std::uint16_t kTagThumbnailLength = 0x0202;  // JPEGInterchangeFormatLength
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint32_t kEntryBytes = 12;
// No camera writes a thumbnail larger than its EXIF block can hold (64 KB) or wider than a
// small screen; a frame past this is a hostile header, not a thumbnail.
constexpr int kLargestThumbnailSide = 2048;

class TiffReader {
public:
    explicit TiffReader(const QByteArray& tiff) : tiff_(tiff) {
        if (tiff.size() >= 8 && tiff.startsWith("II")) intel_ = true;
        valid_ = tiff.size() >= 8 && (tiff.startsWith("II") || tiff.startsWith("MM")) &&
                 u16(2).value_or(0) == 42;
    }
    bool valid() const { return valid_; }

    std::optional<std::uint16_t> u16(std::uint32_t at) const {
        if (std::uint64_t(at) + 2 > std::uint64_t(tiff_.size())) return std::nullopt;
        const std::uint32_t a = byte(at);
        const std::uint32_t b = byte(at + 1);
        return std::uint16_t(intel_ ? (b << 8 | a) : (a << 8 | b));
    }
    std::optional<std::uint32_t> u32(std::uint32_t at) const {
        const std::optional<std::uint16_t> first = u16(at);
        const std::optional<std::uint16_t> second = u16(at + 2);
        if (!first || !second) return std::nullopt;
        return intel_ ? (std::uint32_t(*second) << 16 | *first)
                      : (std::uint32_t(*first) << 16 | *second);
    }
    // The offset of the IFD after the one at `ifd`; 0 for none.
    std::optional<std::uint32_t> nextIfd(std::uint32_t ifd) const {
        const std::optional<std::uint16_t> count = u16(ifd);
        if (!count) return std::nullopt;
        return u32(ifd + 2 + kEntryBytes * *count);
    }
    // A SHORT or LONG value of one count in the IFD at `ifd`.
    std::optional<std::uint32_t> number(std::uint32_t ifd, std::uint16_t tag) const {
        const std::optional<std::uint16_t> count = u16(ifd);
        if (!count) return std::nullopt;
        for (std::uint32_t i = 0; i < *count; ++i) {
            const std::uint32_t entry = ifd + 2 + kEntryBytes * i;
            if (u16(entry) != tag) continue;
            const std::optional<std::uint16_t> type = u16(entry + 2);
            if (u32(entry + 4) != 1u) return std::nullopt;
            if (type == kTypeShort) return u16(entry + 8);
            if (type == kTypeLong) return u32(entry + 8);
            return std::nullopt;
        }
        return std::nullopt;
    }

private:
    std::uint32_t byte(std::uint32_t at) const { return static_cast<unsigned char>(tiff_[at]); }

    const QByteArray& tiff_;
    bool intel_ = false;
    bool valid_ = false;
};

LoadedPicture none() { return LoadedPicture{ErrorNumber::InvalidPicture, {}, {}}; }

bool isUsable(QSize size) { return size.isValid() && !size.isEmpty(); }

// A JPEG cut short decodes with its rest made up: only one that ends is taken (padding after
// the end marker is allowed, as some cameras write it).
bool endsWhole(const QByteArray& jpeg) {
    qsizetype end = jpeg.size();
    while (end > 0 && jpeg[end - 1] == '\0') --end;
    return end >= 4 && static_cast<unsigned char>(jpeg[end - 2]) == 0xFF &&
           static_cast<unsigned char>(jpeg[end - 1]) == 0xD9;
}

// The middle of the picture with the proportions of `natural`: a thumbnail letterboxed to 4:3
// loses its black bars.
QImage cutToProportions(const QImage& image, QSize natural) {
    const qint64 w = image.width();
    const qint64 h = image.height();
    // Proportions compared crosswise, in whole numbers.
    if (w * natural.height() > h * natural.width()) {
        const int width = int(std::max<qint64>(1, (h * natural.width()) / natural.height()));
        return image.copy(int((w - width) / 2), 0, width, int(h));
    }
    const int height = int(std::max<qint64>(1, (w * natural.height()) / natural.width()));
    if (height == h) return image;
    return image.copy(0, int((h - height) / 2), int(w), height);
}

// The thumbnail decoded, upright, cut and enlarged; a null image when it does not decode whole.
QImage decodeThumbnail(QByteArray jpeg, QImageIOHandler::Transformations transformation,
                       QSize natural, const DecodeSizeFor& sizeFor) {
    if (!endsWhole(jpeg)) return {};
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, "jpeg");
    // The whole picture's orientation is the thumbnail's: a thumbnail's own EXIF is not read.
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    if (!isUsable(stored) || stored.width() > kLargestThumbnailSide ||
        stored.height() > kLargestThumbnailSide) {
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() || image.size() != stored) return {};
    image = cutToProportions(upright(image, transformation), natural);
    const QSize wanted = sizeFor(natural);
    if (isUsable(wanted) && wanted != image.size()) {
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

}  // namespace

QByteArray exifThumbnailJpeg(const QByteArray& tiff) {
    const TiffReader reader(tiff);
    if (!reader.valid()) return {};
    const std::optional<std::uint32_t> ifd0 = reader.u32(4);
    if (!ifd0 || *ifd0 < 8) return {};
    const std::optional<std::uint32_t> ifd1 = reader.nextIfd(*ifd0);
    if (!ifd1 || *ifd1 < 8 || *ifd1 == *ifd0) return {};
    const std::optional<std::uint32_t> offset = reader.number(*ifd1, kTagThumbnailOffset);
    const std::optional<std::uint32_t> length = reader.number(*ifd1, kTagThumbnailLength);
    if (!offset || !length || *length < 4 || *offset > std::uint64_t(tiff.size()) ||
        *length > std::uint64_t(tiff.size()) - *offset) {
        return {};
    }
    QByteArray jpeg = tiff.mid(qsizetype(*offset), qsizetype(*length));
    if (static_cast<unsigned char>(jpeg[0]) != 0xFF ||
        static_cast<unsigned char>(jpeg[1]) != 0xD8) {
        return {};
    }
    return jpeg;
}

ThumbnailFromHead thumbnailFromHead(const QByteArray& head, const DecodeSizeFor& sizeFor) {
    ThumbnailFromHead found{Thumbnail{none(), readPictureFacts(head)}, false};
    // Only the head is in memory: what the file holds, and when, is the caller's to say.
    found.thumbnail.facts.fileBytes.reset();
    QByteArray bytes = head;  // QBuffer wants a non-const array; this shares the data
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return found;
    const QByteArray exif = jpegExifSegment(buffer);
    if (exif.isEmpty()) {
        // The segments ran past the head: a longer one may reach the EXIF.
        found.wantsMore = buffer.atEnd();
        return found;
    }
    const QByteArray jpeg = exifThumbnailJpeg(exif);
    if (jpeg.isEmpty()) return found;
    if (!buffer.seek(0)) return found;
    QImageReader whole(&buffer, "jpeg");
    whole.setAutoTransform(true);
    const QSize header = whole.size();
    if (!isUsable(header)) {
        // The whole picture's frame lies past the head.
        found.wantsMore = true;
        return found;
    }
    const QImageIOHandler::Transformations transformation = whole.transformation();
    const QSize natural = turnsSideways(transformation) ? header.transposed() : header;
    const QImage image = decodeThumbnail(jpeg, transformation, natural, sizeFor);
    if (image.isNull()) return found;
    found.thumbnail.picture = LoadedPicture{ErrorNumber::Success, natural, image};
    return found;
}

}  // namespace zubrik
