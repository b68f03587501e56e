// SPDX-License-Identifier: MIT
// A RAW file's embedded JPEG previews, found through Exiv2 and checked here before one is
// taken: nothing of the raw data itself is read.
#include "platform/pictures/raw_preview.h"

#include <QBuffer>
#include <QImageReader>

#include <exiv2/exif.hpp>
#include <exiv2/image.hpp>
#include <exiv2/preview.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/pictures/exif_facts.h"
#include "platform/pictures/exiv2_setup.h"
#include "platform/pictures/jpeg_coding.h"
#include "platform/pictures/jpeg_orientation.h"
#include "platform/pictures/picture_file.h"

namespace zubrik {

namespace {

// TIFF's values for a reduced-resolution copy of the picture, and for JPEG data in an IFD
// (6: the old form a CR2 keeps, 7: the one DNG writes).
constexpr long kReducedResolution = 1;
constexpr long kOldJpeg = 6;
constexpr long kJpeg = 7;

struct Candidate {
    QByteArray bytes;  // may share the file's bytes: copied before it is kept
    QSize frame;
};

qint64 pixelsOf(QSize size) { return qint64(size.width()) * size.height(); }

// A preview that starts as a JPEG, has a frame libjpeg codes in a way the decoder knows, and
// would decode whole within mostPixels.
std::optional<Candidate> usable(QByteArray bytes, qint64 mostPixels) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8) {
        return std::nullopt;
    }
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    const JpegFrame frame = jpegFrame(buffer);
    buffer.close();
    if (frame.coding == JpegCoding::Unknown || !frame.size.isValid() || frame.size.isEmpty() ||
        (mostPixels > 0 && pixelsOf(frame.size) > mostPixels)) {
        return std::nullopt;
    }
    return Candidate{std::move(bytes), frame.size};
}

// The bytes at [offset, offset + length) when they lie wholly in the file and are few enough.
std::optional<QByteArray> slice(const uchar* data, qint64 size, qint64 offset, qint64 length) {
    if (offset < 0 || length <= 0 || length > kMostRawPreviewBytes || offset > size ||
        length > size - offset) {
        return std::nullopt;
    }
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data + offset),
                                   static_cast<qsizetype>(length));
}

const Exiv2::Exifdatum* find(const Exiv2::ExifData& exif, const std::string& key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end() || found->count() == 0) return nullptr;
    return &*found;
}

std::optional<long> single(const Exiv2::ExifData& exif, const std::string& key) {
    const Exiv2::Exifdatum* datum = find(exif, key);
    if (datum == nullptr || datum->count() != 1) return std::nullopt;
    const Exiv2::TypeId type = datum->typeId();
    if (type != Exiv2::unsignedShort && type != Exiv2::unsignedLong) return std::nullopt;
    return datum->toLong(0);
}

// The previews Exiv2 finds among the IFDs, the maker notes and RAF's header. Exiv2 gives them
// as JPEGs, or wraps the JPEG strip of an IFD into a TIFF of its own: that kind is taken
// straight from its IFD below.
void addListedPreviews(const Exiv2::Image& image, qint64 size, qint64 mostPixels,
                       std::vector<Candidate>& candidates) {
    const Exiv2::PreviewManager manager(image);
    Exiv2::PreviewPropertiesList listed = manager.getPreviewProperties();
    // Exiv2 lists them smallest first. Largest first, the first that passes is the one wanted,
    // and no smaller one is copied.
    std::reverse(listed.begin(), listed.end());
    for (const Exiv2::PreviewProperties& properties : listed) {
        if (properties.mimeType_ != "image/jpeg" || qint64(properties.size_) > size ||
            qint64(properties.size_) > kMostRawPreviewBytes) {
            continue;
        }
        const Exiv2::PreviewImage preview = manager.getPreviewImage(properties);
        if (preview.pData() == nullptr || preview.size() == 0) continue;
        QByteArray bytes(reinterpret_cast<const char*>(preview.pData()),
                         static_cast<qsizetype>(preview.size()));
        if (auto candidate = usable(std::move(bytes), mostPixels)) {
            candidates.push_back(std::move(*candidate));
            return;
        }
    }
}

// A reduced-resolution IFD whose one strip is a JPEG: how DNG keeps its previews.
void addJpegStrips(const Exiv2::ExifData& exif, const uchar* data, qint64 size, qint64 mostPixels,
                   std::vector<Candidate>& candidates) {
    std::vector<std::string> groups;
    for (const Exiv2::Exifdatum& datum : exif) {
        if (datum.tagName() == "NewSubfileType" && datum.count() == 1 &&
            datum.toLong(0) == kReducedResolution) {
            groups.push_back(datum.groupName());
        }
    }
    for (const std::string& group : groups) {
        const std::string prefix = "Exif." + group + ".";
        const std::optional<long> compression = single(exif, prefix + "Compression");
        if (!compression || (*compression != kOldJpeg && *compression != kJpeg)) continue;
        const std::optional<long> offset = single(exif, prefix + "StripOffsets");
        const std::optional<long> length = single(exif, prefix + "StripByteCounts");
        if (!offset || !length) continue;
        if (std::optional<QByteArray> bytes = slice(data, size, *offset, *length)) {
            if (auto candidate = usable(std::move(*bytes), mostPixels)) {
                candidates.push_back(std::move(*candidate));
            }
        }
    }
}

// The previews a CR3 keeps in boxes of its own, listed by Exiv2 with their place in the file:
// taken from there, so that no length Exiv2 has not checked is ever allocated.
void addBoxedPreviews(const Exiv2::Image& image, const uchar* data, qint64 size, qint64 mostPixels,
                      std::vector<Candidate>& candidates) {
    for (const Exiv2::NativePreview& preview : image.nativePreviews()) {
        if (preview.mimeType_ != "image/jpeg" || !preview.filter_.empty()) continue;
        if (std::optional<QByteArray> bytes =
                slice(data, size, qint64(preview.position_), qint64(preview.size_))) {
            if (auto candidate = usable(std::move(*bytes), mostPixels)) {
                candidates.push_back(std::move(*candidate));
            }
        }
    }
}

// EXIF's orientation, 1 to 8; 0 when the RAW does not say.
int orientationOf(const Exiv2::ExifData& exif) {
    const std::optional<long> orientation = single(exif, "Exif.Image.Orientation");
    return orientation && *orientation >= 1 && *orientation <= 8 ? int(*orientation) : 0;
}

// Whether the decoder will turn the preview a quarter, told as it tells: by the JPEG's EXIF,
// which holds the RAW's orientation now, or the preview's own when the RAW gave none.
bool shownSideways(QByteArray jpeg) {
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer, "jpeg");
    return turnsSideways(reader.transformation());
}

}  // namespace

RawPreview readRawPreview(const uchar* data, qint64 size, qint64 mostPixels) {
    prepareExiv2();
    RawPreview result;
    if (data == nullptr || size <= 0) return result;
    try {
        auto image = Exiv2::ImageFactory::open(data, static_cast<long>(size));
        if (image.get() == nullptr) return result;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        readExifFacts(exif, result.facts);
        std::vector<Candidate> candidates;
        if (!image->nativePreviews().empty()) {
            // Exiv2's own copy of a boxed preview allocates whatever length the box claims.
            addBoxedPreviews(*image, data, size, mostPixels, candidates);
        } else {
            addListedPreviews(*image, size, mostPixels, candidates);
            addJpegStrips(exif, data, size, mostPixels, candidates);
        }
        const Candidate* largest = nullptr;
        for (const Candidate& candidate : candidates) {
            if (largest == nullptr || pixelsOf(candidate.frame) > pixelsOf(largest->frame)) {
                largest = &candidate;
            }
        }
        if (largest == nullptr) return result;
        const int orientation = orientationOf(exif);
        // A copy of its own either way: the candidate may share the file's bytes.
        const QByteArray own(largest->bytes.constData(), largest->bytes.size());
        result.jpeg = orientation == 0 ? own : jpegWithOrientation(own, orientation);
        result.storedSize = largest->frame;
        result.sideways = shownSideways(result.jpeg);
    } catch (...) {
        // Exiv2 gave up on the file: what it read of it before is not to be trusted.
        return RawPreview{};
    }
    return result;
}

RawFile readRawPreview(QFile& file, qint64 mostPixels) {
    const RawFileBytes bytes = readRawFileBytes(file);
    if (bytes.error != ErrorNumber::Success) return RawFile{bytes.error, {}};
    return RawFile{ErrorNumber::Success, readRawPreview(bytes.data.get(), bytes.size, mostPixels)};
}

RawFile readRawFile(const FileName& path, qint64 mostPixels) {
    QFile file;
    if (const ErrorNumber error = openRegularFile(path, file); error != ErrorNumber::Success) {
        return RawFile{error, {}};
    }
    return readRawPreview(file, mostPixels);
}

}  // namespace zubrik
