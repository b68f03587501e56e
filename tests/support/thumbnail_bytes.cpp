// SPDX-License-Identifier: MIT
#include "tests/support/thumbnail_bytes.h"

#include <QBuffer>
#include <QImage>

#include "tests/support/raw_bytes.h"

namespace zubrik::test {

QByteArray plainJpegOf(QSize size, QColor colour, int quality) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

QByteArray thumbnailTiff(const ThumbnailExif& exif) {
    TiffFile file;
    file.order = exif.order;
    FileIfd ifd0;
    if (exif.orientation) {
        ifd0.entries.push_back(plain(shortEntry(kTagOrientation, *exif.orientation, exif.order)));
    }
    ifd0.next = 1;
    FileIfd ifd1;
    if (exif.offsetOverride) {
        ifd1.entries.push_back(plain(longEntry(kTagJpegOffset, *exif.offsetOverride, exif.order)));
    } else {
        ifd1.entries.push_back(blobOffset(kTagJpegOffset, 0));
    }
    ifd1.entries.push_back(plain(
        longEntry(kTagJpegLength,
                  exif.lengthOverride.value_or(std::uint32_t(exif.thumbnail.size())), exif.order)));
    file.ifds = {ifd0, ifd1};
    file.blobs = {exif.thumbnail};
    return tiffFile(file);
}

QByteArray withThumbnail(const QByteArray& jpeg, const ThumbnailExif& exif) {
    return withExif(jpeg, thumbnailTiff(exif));
}

}  // namespace zubrik::test
