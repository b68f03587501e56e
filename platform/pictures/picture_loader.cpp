// SPDX-License-Identifier: MIT
// Decoding a picture straight at the size it is shown at, upright, from regular files only.
#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <malloc.h>

#include <optional>

#include "core/raw_file_name.h"
#include "platform/pictures/bmp_reader.h"
#include "platform/pictures/gif_first_frame.h"
#include "platform/pictures/jpeg_coding.h"
#include "platform/pictures/jpeg_dc_preview.h"
#include "platform/pictures/jpeg_region.h"
#include "platform/pictures/jpeg_scan_count.h"
#include "platform/pictures/picture_device.h"
#include "platform/pictures/picture_file.h"
#include "platform/pictures/raw_preview.h"
#include "platform/pictures/real_picture_decoder.h"

namespace zubrik {

namespace {

// Qt's JPEG reader shrinks with a smooth filter only from this quality on.
constexpr int kSmoothScalingQuality = 75;

// Allocations from a megabyte on (a picture's pixels, a decoder's rows) are mapped apart.
constexpr int kMappedFrom = 1 << 20;

bool isUsable(QSize size) { return size.isValid() && !size.isEmpty(); }

LoadedPicture failed(ErrorNumber error) { return LoadedPicture{error, {}, {}}; }

// Whether decoding the header's size whole, at 32 bits a pixel, would pass the allocation limit.
// Decoding small is no protection: libjpeg keeps a progressive picture's coefficients at full
// size, so a 137-byte file claiming 20039 x 35152 took 2 GB and 1.4 s before this check.
bool exceedsAllocationLimit(QSize size) {
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    return limit > 0 && qint64(size.width()) * size.height() * 4 > limit;
}

// Reads the file from its start with `look`, then puts it back where it was: the reader that
// owns the file goes on from there, as if nothing had been read.
template <typename Look>
auto lookFromStart(QIODevice& file, Look look) -> std::optional<decltype(look(file))> {
    const qint64 where = file.pos();
    if (!file.seek(0)) return std::nullopt;
    auto seen = look(file);
    if (!file.seek(where)) return std::nullopt;
    return seen;
}

// Each scan of a progressive JPEG costs a pass over all of its blocks: a file of one scan
// repeated thousands of times would hold the decoder for minutes.
bool hasTooManyScans(const std::optional<JpegWalk>& walk) {
    return !walk || walk->scans > kMostJpegScans;
}

// Whether a JPEG that has no end marker also lacks picture data, told by a decode at 1/8
// that counts what libjpeg had to make up. Only files without the marker pay for it, and a
// preview kept pays once: a 6000 x 4000 photo of 9.7 MB took 253 ms instead of 169 ms
// (measured on a busy machine). One it does not decode (CMYK) is taken as cut short.
Completeness jpegCompleteness(QIODevice& file, QSize header) {
    const JpegRegion check = decodeJpegRegion(file, QRect(QPoint(0, 0), header), 8);
    return check.verdict == JpegRegionVerdict::Decoded && !check.cutShort ? Completeness::Whole
                                                                          : Completeness::CutShort;
}

// The largest JPEG previewed past the allocation limit. A sequential one is decoded at 1/8
// scale a row of blocks at a time, so a panorama of up to a gigapixel takes about 0.4 s and
// 75 MB (measured); a progressive one from its DC scans alone, two bytes a block.
constexpr qint64 kLargestJpegPastTheLimit = 1'000'000'000;

JpegFrame frameOf(QIODevice& file, const QImageReader& reader) {
    if (reader.format() != "jpeg") return {};
    return lookFromStart(file, [](QIODevice& from) { return jpegFrame(from); })
        .value_or(JpegFrame{});
}

JpegCoding codingPastTheLimit(const JpegFrame& frame, QSize header) {
    if (qint64(header.width()) * header.height() > kLargestJpegPastTheLimit) {
        return JpegCoding::Unknown;
    }
    return frame.coding;
}

// libjpeg would keep more coefficients than a decode may have: the picture is decoded as one
// past the limit is.
bool coefficientsPassTheirBound(const JpegFrame& frame) {
    return frame.coding == JpegCoding::Progressive &&
           wholeCoefficientBytes(frame) > kMostJpegCoefficientBytes;
}

// A progressive JPEG past the limit or past its coefficients' bound: libjpeg would keep all of
// them (768 MB for 16000 x 16000), so its preview comes from the block averages alone.
LoadedPicture decodeProgressiveSmall(QIODevice& file, const QImageReader& reader, QSize header,
                                     const DecodeSizeFor& sizeFor, bool endMarkerFound) {
    const auto transformation = reader.transformation();
    const QSize natural = turnsSideways(transformation) ? header.transposed() : header;
    if (!file.seek(0)) return failed(ErrorNumber::InvalidPicture);
    QImage image = jpegDcPreview(file, kLargestJpegPastTheLimit);
    if (image.isNull()) return failed(ErrorNumber::InvalidPicture);
    image = upright(image, transformation);
    const QSize wanted = sizeFor(natural);
    if (isUsable(wanted) && image.size() != wanted) {
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull()) return failed(ErrorNumber::InvalidPicture);
    // libjpeg would need all of the coefficients to tell a file cut short from one that lacks
    // only its end marker: without that marker it is taken as cut short.
    return LoadedPicture{ErrorNumber::Success, natural, image,
                         endMarkerFound ? Completeness::Whole : Completeness::CutShort};
}

// A JPEG asked for at exactly a half, a quarter or an eighth of its size (floored) is decoded
// straight into the picture's pixel format by libjpeg at that scale: a sixth faster than Qt's
// reader, which has it convert every row (measured on a 6000 x 4000 photo at a quarter). None
// for what that decoder leaves to Qt's (CMYK); the file is then where the reader left it.
std::optional<LoadedPicture> decodeAtDctScale(QIODevice& file,
                                              QImageIOHandler::Transformations transformation,
                                              QSize header, QSize wanted) {
    const bool sideways = turnsSideways(transformation);
    const QSize stored = sideways ? wanted.transposed() : wanted;
    int shrink = 0;
    for (const int scale : {2, 4, 8}) {
        if (stored == QSize(header.width() / scale, header.height() / scale)) shrink = scale;
    }
    if (shrink == 0 || stored.isEmpty()) return std::nullopt;
    const qint64 where = file.pos();
    JpegRegion whole = decodeJpegRegion(file, QRect(QPoint(0, 0), header), shrink);
    const QSize natural = sideways ? header.transposed() : header;
    switch (whole.verdict) {
        case JpegRegionVerdict::Decoded:
            break;
        case JpegRegionVerdict::Faulty:
        case JpegRegionVerdict::TooLarge:  // not met: such a picture is decoded small before
            return failed(ErrorNumber::InvalidPicture);
        case JpegRegionVerdict::NotHandled:
            if (!file.seek(where)) return failed(ErrorNumber::InvalidPicture);
            return std::nullopt;
    }
    // libjpeg rounds the scaled size up; the size asked for is rounded down.
    if (whole.image.size() != stored) whole.image = whole.image.copy(QRect(QPoint(0, 0), stored));
    QImage image = upright(whole.image, transformation);
    if (image.isNull()) return failed(ErrorNumber::InvalidPicture);
    return LoadedPicture{ErrorNumber::Success, natural, image,
                         whole.cutShort ? Completeness::CutShort : Completeness::Whole};
}

// Header sizes are not a bound for every format: decode whole, then measure and shrink.
LoadedPicture decodeWhole(QImageReader& reader, const DecodeSizeFor& sizeFor) {
    QImage image = reader.read();
    if (image.isNull()) return failed(ErrorNumber::InvalidPicture);
    const QSize natural = image.size();
    const QSize wanted = sizeFor(natural);
    if (isUsable(wanted) && wanted != image.size()) {
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull()) return failed(ErrorNumber::InvalidPicture);
    }
    return LoadedPicture{ErrorNumber::Success, natural, image};
}

}  // namespace

LoadedPicture decodePicture(QIODevice& file, const DecodeSizeFor& sizeFor) {
    // BMP files are read here first: shrunk while they are read, and run-length ones with no
    // pixel left undefined. What that reader leaves alone goes to Qt's.
    // Streamed, a BMP is bounded by its own pixels and width, not by the allocation limit,
    // which bounds only the picture made.
    const BmpPicture bmp = readBmp(file, sizeFor, kMostBmpPixels, mostPixelsDecodedWhole());
    if (bmp.verdict == BmpVerdict::Faulty) return failed(ErrorNumber::InvalidPicture);
    if (bmp.verdict == BmpVerdict::Decoded) {
        return LoadedPicture{ErrorNumber::Success, bmp.naturalSize, bmp.image,
                             bmp.cutShort ? Completeness::CutShort : Completeness::Whole};
    }
    if (!file.seek(0)) return failed(ErrorNumber::InvalidPicture);

    // No file name given to the reader: the content decides the format, not the extension.
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    reader.setQuality(kSmoothScalingQuality);
    if (!reader.canRead()) return failed(ErrorNumber::InvalidPicture);
    const bool jpeg = reader.format() == "jpeg";
    std::optional<JpegWalk> walk;
    if (jpeg) {
        walk = lookFromStart(file, [](QIODevice& from) { return walkJpeg(from); });
        if (hasTooManyScans(walk)) return failed(ErrorNumber::InvalidPicture);
    }
    const bool endMarkerFound = walk && walk->endMarkerFound;
    // Qt's reader keeps libjpeg's warnings to itself, and says nothing of a GIF cut short.
    const bool gif = reader.format() == "gif";
    const auto checked = [&](LoadedPicture picture) {
        if (picture.error != ErrorNumber::Success) return picture;
        if (jpeg && !endMarkerFound) picture.completeness = jpegCompleteness(file, reader.size());
        if (gif && lookFromStart(file, [](QIODevice& from) {
                       return gifFirstFrameCutShort(from);
                   }).value_or(false)) {
            picture.completeness = Completeness::CutShort;
        }
        return picture;
    };

    const QSize header = reader.size();
    const JpegFrame frame = jpeg ? frameOf(file, reader) : JpegFrame{};
    if (isUsable(header) && (exceedsAllocationLimit(header) || coefficientsPassTheirBound(frame))) {
        switch (codingPastTheLimit(frame, header)) {
            case JpegCoding::Sequential:
                break;  // Qt's reader decodes it small
            case JpegCoding::Progressive:
                return decodeProgressiveSmall(file, reader, header, sizeFor, endMarkerFound);
            case JpegCoding::Unknown:
                return failed(ErrorNumber::InvalidPicture);
        }
    }
    if (!isUsable(header) || !reader.supportsOption(QImageIOHandler::ScaledSize)) {
        return checked(decodeWhole(reader, sizeFor));
    }
    const bool sideways = turnsSideways(reader.transformation());
    const QSize natural = sideways ? header.transposed() : header;
    const QSize wanted = sizeFor(natural);
    if (jpeg) {
        if (const std::optional<LoadedPicture> direct =
                decodeAtDctScale(file, reader.transformation(), header, wanted)) {
            return *direct;
        }
    }
    // The reader scales before it turns the picture upright.
    if (isUsable(wanted)) reader.setScaledSize(sideways ? wanted.transposed() : wanted);
    QImage image = reader.read();
    if (image.isNull()) return failed(ErrorNumber::InvalidPicture);
    if (isUsable(wanted) && image.size() != wanted) {
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return checked(LoadedPicture{ErrorNumber::Success, natural, image});
}

LoadedPicture RealPictureDecoder::loadPicture(const FileName& path, const DecodeSizeFor& sizeFor) {
    if (path.isEmpty()) return LoadedPicture{ErrorNumber::Success, QSize(0, 0), QImage()};
    if (hasRawExtension(path.bytes().toStdString())) {
        RawFile raw = readRawFile(path, mostPixelsDecodedWhole());
        if (raw.error != ErrorNumber::Success) return failed(raw.error);
        if (raw.preview.jpeg.isEmpty()) return failed(ErrorNumber::InvalidPicture);
        QBuffer preview(&raw.preview.jpeg);
        if (!preview.open(QIODevice::ReadOnly)) return failed(ErrorNumber::InvalidPicture);
        return decodePicture(preview, sizeFor);
    }
    QFile file;
    if (const ErrorNumber error = openRegularFile(path, file); error != ErrorNumber::Success) {
        return failed(error);
    }
    return decodePicture(file, sizeFor);
}

// Measured with Qt 6.4.2: a 100-megapixel JPEG shown at the box size is decoded at 1/8 scale
// and needs about 7 MB, so it never comes near the limit; a BMP of a kind read here streams
// through at the box size, a few rows held, up to kMostBmpPixels (2^29) whatever the limit,
// and one of a kind left to Qt's reader is decoded whole, a 100-megapixel one 381 MiB at 32
// bits, under 512 MiB (about 0.5 s). Headers claiming more than 134 megapixels (512 MiB at 32
// bits) are refused within a millisecond, before anything is allocated, unless they are such
// BMPs or JPEGs of up to a gigapixel: a sequential one previews at 1/8 in at
// most about 0.4 s and 75 MB; a progressive one from its DC scans, 26.8 MB and 0.4 s for
// 16000 x 16000 (at a gigapixel and 4:4:4, 94 MB of block averages and a 62 MB picture by
// count). A progressive JPEG under the limit whose coefficients would pass their bound
// (kMostJpegCoefficientBytes, 512 MiB: 4:4:4 above about 89 megapixels) previews the same way.
// The most a lying header can make us allocate is thus 512 MiB for a whole decode, or 512 MiB
// of a progressive JPEG's coefficients (a 100-megapixel 4:2:0 progressive photo: 300 MB).
void setPictureAllocationLimit() {
    QImageReader::setAllocationLimit(512);
    // A picture's pixels are mapped for it and given back to the system when freed. Left to
    // itself glibc raises its mapping threshold after the first such free, and from then on
    // every decoding thread keeps picture-sized buffers in a heap of its own: the memory of
    // the decodes ahead grows with the workers, not with the pictures held.
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
}

}  // namespace zubrik
