// SPDX-License-Identifier: MIT
#include "platform/pictures/bmp_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/pictures/area_shrink.h"
#include "platform/pictures/bmp_header.h"
#include "platform/pictures/bmp_rle.h"
#include "platform/pictures/bmp_rows.h"

namespace zubrik {

namespace {

// About this much of the file is read at once.
constexpr qint64 kReadBytes = qint64{256} * 1024;

bool isUsable(QSize size) { return size.isValid() && !size.isEmpty(); }

// Feeds the stored rows, read a block at a time, through the filter. A file cut short gives
// zero bytes for what is missing: black, or transparent where there is alpha. True when it
// was: a file that lacks no more than the last row's padding is whole.
bool streamRows(QIODevice& device, const BmpLayout& layout, AreaShrink& shrink) {
    const qint64 rowBytes = layout.rowBytes;
    const qint64 rowsAtOnce = std::max<qint64>(1, kReadBytes / rowBytes);
    std::vector<std::uint8_t> block(std::size_t(rowsAtOnce * rowBytes));
    const bool direct = takenAsStored(layout);
    const RowConverter converter(layout);
    std::vector<std::uint8_t> converted(
        direct ? 0 : std::size_t(layout.width) * converter.channels() + 1);
    bool ended = layout.pixelsAt >= device.size() || !device.seek(layout.pixelsAt);
    const qint64 lastRowPixelBytes = (qint64(layout.width) * layout.bitsPerPixel + 7) / 8;
    const qint64 needed = (qint64(layout.height) - 1) * rowBytes + lastRowPixelBytes;
    qint64 gotInAll = 0;
    for (qint64 row = 0; row < layout.height; row += rowsAtOnce) {
        const qint64 rows = std::min<qint64>(rowsAtOnce, layout.height - row);
        const qint64 wanted = rows * rowBytes;
        qint64 got = 0;
        if (!ended) {
            got = std::max<qint64>(0, device.read(reinterpret_cast<char*>(block.data()), wanted));
            ended = got < wanted;
            gotInAll += got;
        }
        std::fill(block.begin() + got, block.begin() + wanted, 0);
        for (qint64 i = 0; i < rows; ++i) {
            const std::uint8_t* stored = block.data() + i * rowBytes;
            if (direct) {
                shrink.addRow(stored);
            } else {
                converter.convert(stored, converted.data());
                shrink.addRow(converted.data());
            }
        }
    }
    return gotInAll < needed;
}

}  // namespace

BmpPicture readBmp(QIODevice& device, const std::function<QSize(QSize)>& sizeFor, qint64 mostPixels,
                   qint64 mostPixelsMade) {
    BmpLayout layout;
    if (!device.seek(0)) return {};
    const BmpHeaderVerdict header = readBmpHeader(device, layout);
    if (header == BmpHeaderVerdict::NotHandled) return {};
    if (header == BmpHeaderVerdict::Faulty || layout.width > kWidestBmp ||
        (mostPixels > 0 && qint64(layout.width) * layout.height > mostPixels)) {
        return {BmpVerdict::Faulty, {}, {}};
    }
    const QSize natural(layout.width, layout.height);
    QSize wanted = sizeFor(natural);
    if (!isUsable(wanted)) wanted = natural;
    if (mostPixelsMade > 0 && qint64(wanted.width()) * wanted.height() > mostPixelsMade) {
        return {BmpVerdict::Faulty, {}, {}};
    }
    // Shrunk here as far as it shrinks; what is left to enlarge Qt does smoothly.
    const QSize shrunk = wanted.boundedTo(natural);

    const bool runLength = layout.storage == BmpStorage::Rle8 || layout.storage == BmpStorage::Rle4;
    const RowConverter converter(layout);
    const int channels = runLength                             ? 4
                         : layout.storage == BmpStorage::Bgr24 ? 3
                                                               : converter.channels();
    const bool opaque = !runLength && !converter.hasAlpha();
    AreaShrink shrink(natural, shrunk, channels, opaque, layout.topDown);
    if (!shrink.isReady()) return {BmpVerdict::Faulty, {}, {}};
    bool cutShort = false;
    if (runLength) {
        // Codes that would start past the end are none: every pixel is skipped.
        if (!device.seek(std::min(layout.pixelsAt, device.size()))) {
            return {BmpVerdict::Faulty, {}, {}};
        }
        cutShort = decodeRle(device, layout, [&shrink](const std::uint32_t* row) {
            shrink.addRow(reinterpret_cast<const std::uint8_t*>(row));
        });
    } else {
        cutShort = streamRows(device, layout, shrink);
    }
    QImage image = shrink.finish();
    if (image.isNull()) return {BmpVerdict::Faulty, {}, {}};
    if (image.size() != wanted) {
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull()) return {BmpVerdict::Faulty, {}, {}};
    }
    return {BmpVerdict::Decoded, natural, image, cutShort};
}

}  // namespace zubrik
