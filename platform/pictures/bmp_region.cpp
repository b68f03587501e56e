// SPDX-License-Identifier: MIT
#include "platform/pictures/bmp_region.h"

#include <algorithm>
#include <vector>

#include "platform/pictures/area_shrink.h"
#include "platform/pictures/bmp_header.h"
#include "platform/pictures/bmp_reader.h"
#include "platform/pictures/bmp_rle.h"
#include "platform/pictures/bmp_rows.h"
#include "platform/pictures/region_size.h"

namespace zubrik {

namespace {

// Decodes one rectangle of a BMP into an image of the size asked for. The header is read first,
// then the region is clipped and scaled, and only then is the area filter set up for the part
// alone. Uncompressed rows go through streamPart, which seeks to the part; run-length rows come
// from decodeRle and are counted to pick out the part. Both paths feed the filter in stored order,
// and its result is enlarged last if the output is bigger than the part.
constexpr qint64 kReadBytes = qint64{256} * 1024;

// Feeds the part's rows, in the order they are stored, through the filter: the file is read
// only from the first of them to the last. Missing bytes are zero, as readBmp has them.
void streamPart(QIODevice& device, const BmpLayout& layout, QRect part, AreaShrink& shrink) {
    // QRect's bottom() is the last row inside the part, hence the 1 taken off the height below. In
    // a bottom-up picture of 100 rows, a part with top 10 and height 20 has bottom 29, so its
    // first stored row is 100 - 1 - 29 = 70.
    const qint64 rowBytes = layout.rowBytes;
    // Stored rows run bottom-up unless topDown.
    const qint64 firstStored =
        layout.topDown ? part.top() : qint64(layout.height) - 1 - part.bottom();
    // At least one row is read at a time, even when a single row is longer than kReadBytes and the
    // division gives 0.
    const qint64 rowsAtOnce = std::max<qint64>(1, kReadBytes / rowBytes);
    std::vector<std::uint8_t> block(std::size_t(rowsAtOnce * rowBytes));
    const bool direct = takenAsStored(layout);
    const RowConverter converter(layout);
    const int channels = layout.storage == BmpStorage::Bgr24 ? 3 : converter.channels();
    // The spare byte is for 8-bit indexed rows: convert writes four bytes for each three-byte
    // pixel, so the last pixel spills one byte over.
    std::vector<std::uint8_t> converted(
        direct ? 0 : std::size_t(layout.width) * converter.channels() + 1);
    const qint64 start = layout.pixelsAt + firstStored * rowBytes;
    bool ended = start >= device.size() || !device.seek(start);
    const std::size_t skip = std::size_t(part.left()) * channels;
    for (qint64 row = 0; row < part.height(); row += rowsAtOnce) {
        const qint64 rows = std::min<qint64>(rowsAtOnce, part.height() - row);
        const qint64 wanted = rows * rowBytes;
        qint64 got = 0;
        if (!ended) {
            // A failed read returns -1, taken here as no bytes. One short read ends the reading
            // for good, so later rows become zeros and the filter still gets every row of the
            // part.
            got = std::max<qint64>(0, device.read(reinterpret_cast<char*>(block.data()), wanted));
            ended = got < wanted;
        }
        std::fill(block.begin() + got, block.begin() + wanted, 0);
        for (qint64 i = 0; i < rows; ++i) {
            const std::uint8_t* stored = block.data() + i * rowBytes;
            if (direct) {
                shrink.addRow(stored + skip);
            } else {
                converter.convert(stored, converted.data());
                shrink.addRow(converted.data() + skip);
            }
        }
    }
}

}  // namespace

BmpPicture readBmpRegion(QIODevice& device, QRect region, QSize size, qint64 mostPixels) {
    BmpLayout layout;
    if (!device.seek(0)) return {};
    const BmpHeaderVerdict header = readBmpHeader(device, layout);
    if (header == BmpHeaderVerdict::NotHandled) return {};
    if (header == BmpHeaderVerdict::Faulty || layout.width > kWidestBmp ||
        (mostPixels > 0 && qint64(layout.width) * layout.height > mostPixels)) {
        return {BmpVerdict::Faulty, {}, {}};
    }
    const QSize natural(layout.width, layout.height);
    const RegionScale scale = regionScale(region, size, natural);
    if (!scale.usable()) return {BmpVerdict::Faulty, natural, {}};

    const bool runLength = layout.storage == BmpStorage::Rle8 || layout.storage == BmpStorage::Rle4;
    const RowConverter converter(layout);
    const int channels = runLength                             ? 4
                         : layout.storage == BmpStorage::Bgr24 ? 3
                                                               : converter.channels();
    const bool opaque = !runLength && !converter.hasAlpha();
    // Shrunk here as far as it shrinks; what is left to enlarge Qt does smoothly.
    const QSize shrunk = scale.output.boundedTo(scale.part.size());
    AreaShrink shrink(scale.part.size(), shrunk, channels, opaque, layout.topDown);
    if (!shrink.isReady()) return {BmpVerdict::Faulty, natural, {}};
    if (runLength) {
        // The codes have no row to seek to: all are decoded, the part's rows kept.
        if (!device.seek(std::min(layout.pixelsAt, device.size()))) {
            return {BmpVerdict::Faulty, natural, {}};
        }
        const qint64 first =
            layout.topDown ? scale.part.top() : qint64(layout.height) - 1 - scale.part.bottom();
        const qint64 last = first + scale.part.height();
        qint64 stored = 0;
        const std::size_t skip = std::size_t(scale.part.left());
        decodeRle(device, layout, [&](const std::uint32_t* row) {
            if (stored >= first && stored < last) {
                shrink.addRow(reinterpret_cast<const std::uint8_t*>(row + skip));
            }
            ++stored;
        });
    } else {
        streamPart(device, layout, scale.part, shrink);
    }
    QImage image = shrink.finish();
    if (!image.isNull() && image.size() != scale.output) {
        image = image.scaled(scale.output, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull()) return {BmpVerdict::Faulty, natural, {}};
    return {BmpVerdict::Decoded, natural, image};
}

}  // namespace zubrik
