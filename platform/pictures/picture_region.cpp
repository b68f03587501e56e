// SPDX-License-Identifier: MIT
// Decoding a part of a picture: the region on screen of a picture shown larger than its
// preview, without decoding the rest where the format allows it.
#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>

#include "core/raw_file_name.h"
#include "platform/pictures/bmp_reader.h"
#include "platform/pictures/bmp_region.h"
#include "platform/pictures/jpeg_coding.h"
#include "platform/pictures/jpeg_region.h"
#include "platform/pictures/jpeg_scan_count.h"
#include "platform/pictures/picture_device.h"
#include "platform/pictures/picture_file.h"
#include "platform/pictures/raw_preview.h"
#include "platform/pictures/real_picture_decoder.h"
#include "platform/pictures/region_size.h"

namespace zubrik {

namespace {

// The largest JPEG decoded a part at a time (as loadPicture previews one past the limit).
constexpr qint64 kLargestJpeg = 1'000'000'000;

LoadedPicture failed(ErrorNumber error, QSize natural = {}) {
    return LoadedPicture{error, natural, {}};
}

bool exceedsAllocationLimit(qint64 pixels) {
    const qint64 most = mostPixelsDecodedWhole();
    return most > 0 && pixels > most;
}

qint64 pixelsOf(QSize size) { return qint64(size.width()) * size.height(); }

// The rectangle in stored coordinates that the reader turns into `natural` (upright)
// coordinates: first mirrored, then flipped, then turned a quarter clockwise.
QRect storedRect(QRect natural, QSize stored, QImageIOHandler::Transformations transformation) {
    int left = natural.left();
    int top = natural.top();
    int right = natural.left() + natural.width();  // edges, not pixels
    int bottom = natural.top() + natural.height();
    if (turnsSideways(transformation)) {
        // Upright (u, v) came from (v, H - u) before the turn.
        const int height = stored.height();
        const int newLeft = top;
        const int newRight = bottom;
        const int newTop = height - right;
        const int newBottom = height - left;
        left = newLeft;
        right = newRight;
        top = newTop;
        bottom = newBottom;
    }
    if (transformation.testFlag(QImageIOHandler::TransformationFlip)) {
        const int newTop = stored.height() - bottom;
        bottom = stored.height() - top;
        top = newTop;
    }
    if (transformation.testFlag(QImageIOHandler::TransformationMirror)) {
        const int newLeft = stored.width() - right;
        right = stored.width() - left;
        left = newLeft;
    }
    return QRect(left, top, right - left, bottom - top);
}

// The DCT scale libjpeg decodes at: the smallest picture still no smaller than the output.
int jpegShrink(QSize part, QSize output) {
    for (const int shrink : {8, 4, 2}) {
        if (part.width() >= output.width() * shrink && part.height() >= output.height() * shrink) {
            return shrink;
        }
    }
    return 1;
}

QImage toSize(const QImage& image, QSize size) {
    if (image.isNull() || image.size() == size) return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

LoadedPicture finished(QImage image, QSize natural) {
    if (image.isNull()) return failed(ErrorNumber::InvalidPicture, natural);
    return LoadedPicture{ErrorNumber::Success, natural, std::move(image)};
}

bool isUsableAsked(QRect region, QSize size) {
    return !region.isEmpty() && size.isValid() && !size.isEmpty() &&
           !exceedsAllocationLimit(pixelsOf(size));
}

}  // namespace

LoadedPicture decodeRegion(QIODevice& file, QRect region, QSize size) {
    if (!isUsableAsked(region, size)) return failed(ErrorNumber::InvalidPicture);
    // The part made is bounded above; the picture's own bound is that of a streamed BMP.
    const BmpPicture bmp = readBmpRegion(file, region, size, kMostBmpPixels);
    if (bmp.verdict == BmpVerdict::Faulty) return failed(ErrorNumber::InvalidPicture);
    if (bmp.verdict == BmpVerdict::Decoded) return finished(bmp.image, bmp.naturalSize);
    if (!file.seek(0)) return failed(ErrorNumber::InvalidPicture);

    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return failed(ErrorNumber::InvalidPicture);
    if (reader.format() == "jpeg") {
        // The reader reads the header now, before the looks below move the file on.
        const QSize header = reader.size();
        const auto transformation = reader.transformation();
        if (!file.seek(0) || jpegScanCount(file) > kMostJpegScans || !file.seek(0)) {
            return failed(ErrorNumber::InvalidPicture);
        }
        const JpegFrame frame = jpegFrame(file);
        const QSize natural = turnsSideways(transformation) ? header.transposed() : header;
        // libjpeg keeps a progressive picture's coefficients whole, whatever part is asked for:
        // past their bound the part is not decoded, and the view says so.
        if (frame.coding == JpegCoding::Progressive && pixelsOf(header) <= kLargestJpeg &&
            wholeCoefficientBytes(frame) > kMostJpegCoefficientBytes) {
            return failed(ErrorNumber::TooLargeAtActualSize, natural);
        }
        // One whose frame was not found is decoded whole, within the allocation limit.
        const bool tooLarge =
            pixelsOf(header) > kLargestJpeg ||
            (frame.coding == JpegCoding::Unknown && exceedsAllocationLimit(pixelsOf(header)));
        if (header.isValid() && !header.isEmpty() && !tooLarge) {
            const RegionScale scale = regionScale(region, size, natural);
            if (!scale.usable()) return failed(ErrorNumber::InvalidPicture, natural);
            const QRect stored = storedRect(scale.part, header, transformation);
            const QSize storedOutput =
                turnsSideways(transformation) ? scale.output.transposed() : scale.output;
            const JpegRegion part =
                decodeJpegRegion(file, stored, jpegShrink(stored.size(), storedOutput));
            if (part.verdict == JpegRegionVerdict::Faulty) {
                return failed(ErrorNumber::InvalidPicture, natural);
            }
            if (part.verdict == JpegRegionVerdict::TooLarge) {
                return failed(ErrorNumber::TooLargeAtActualSize, natural);
            }
            if (part.verdict == JpegRegionVerdict::Decoded) {
                return finished(toSize(upright(part.image, transformation), scale.output), natural);
            }
        } else if (pixelsOf(header) > kLargestJpeg) {
            return failed(ErrorNumber::InvalidPicture);
        }
    }
    // Every other picture is decoded whole, within loadPicture's bounds, and cut.
    if (!file.seek(0)) return failed(ErrorNumber::InvalidPicture);
    LoadedPicture whole = decodePicture(file, [](QSize natural) { return natural; });
    if (whole.error != ErrorNumber::Success) return whole;
    if (whole.image.isNull()) return failed(ErrorNumber::InvalidPicture);
    const RegionScale scale = regionScale(region, size, whole.naturalSize);
    if (!scale.usable()) return failed(ErrorNumber::InvalidPicture, whole.naturalSize);
    // A picture decoded smaller than its natural size (a progressive JPEG past the limit) is
    // cut at its own scale.
    const double across = double(whole.image.width()) / whole.naturalSize.width();
    const double down = double(whole.image.height()) / whole.naturalSize.height();
    const QRect cut = QRectF(scale.part.x() * across, scale.part.y() * down,
                             scale.part.width() * across, scale.part.height() * down)
                          .toAlignedRect()
                          .intersected(whole.image.rect());
    if (cut.isEmpty()) return failed(ErrorNumber::InvalidPicture, whole.naturalSize);
    return finished(toSize(whole.image.copy(cut), scale.output), whole.naturalSize);
}

LoadedPicture RealPictureDecoder::loadRegion(const FileName& path, QRect region, QSize size) {
    if (path.isEmpty() || !isUsableAsked(region, size)) return failed(ErrorNumber::InvalidPicture);
    if (hasRawExtension(path.bytes().toStdString())) {
        // 1:1 is the preview's own pixels: the raw data is never developed.
        RawFile raw = readRawFile(path, mostPixelsDecodedWhole());
        if (raw.error != ErrorNumber::Success) return failed(raw.error);
        if (raw.preview.jpeg.isEmpty()) return failed(ErrorNumber::InvalidPicture);
        QBuffer preview(&raw.preview.jpeg);
        if (!preview.open(QIODevice::ReadOnly)) return failed(ErrorNumber::InvalidPicture);
        return decodeRegion(preview, region, size);
    }
    QFile file;
    if (const ErrorNumber error = openRegularFile(path, file); error != ErrorNumber::Success) {
        return failed(error);
    }
    return decodeRegion(file, region, size);
}

}  // namespace zubrik
