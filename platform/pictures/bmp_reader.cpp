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

namespace zubrik {

namespace {

// About this much of the file is read at once.
constexpr qint64 kReadBytes = qint64{256} * 1024;

bool isUsable(QSize size) { return size.isValid() && !size.isEmpty(); }

// A channel's value widened to eight bits over the full range, so that the brightest value
// of a five-bit channel is 255, not 248.
class ChannelScale {
public:
    explicit ChannelScale(const BmpChannel& channel)
        : mask_(channel.mask),
          shift_(channel.shift),
          factor_(channel.mask != 0 ? 255.0f / static_cast<float>(channel.mask) : 0.0f) {}
    std::uint8_t operator()(std::uint32_t pixel) const {
        // Never negative, so adding a half and truncating rounds; lround would cost a call for
        // every channel of every pixel.
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        return static_cast<std::uint8_t>(static_cast<float>((pixel >> shift_) & mask_) * factor_ +
                                         0.5f);
    }
    bool present() const { return mask_ != 0; }

private:
    std::uint32_t mask_;
    int shift_;
    float factor_;
};

// Turns one stored row into bytes for the filter: blue, green and red for a colour table,
// blue, green, red and alpha, premultiplied, for bit fields.
class RowConverter {
public:
    explicit RowConverter(const BmpLayout& layout)
        : layout_(layout),
          red_(layout.red),
          green_(layout.green),
          blue_(layout.blue),
          alpha_(layout.alpha) {
        for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = bgra(layout.colours[i]);
    }

    // Bytes a converted pixel takes.
    int channels() const { return layout_.storage == BmpStorage::BitFields ? 4 : 3; }

    bool hasAlpha() const { return layout_.storage == BmpStorage::BitFields && alpha_.present(); }

    void convert(const std::uint8_t* stored, std::uint8_t* out) const {
        const int width = layout_.width;
        switch (layout_.storage) {
            case BmpStorage::Indexed: {
                // Three bytes a pixel: a colour table holds no alpha.
                const int bits = layout_.bitsPerPixel;
                if (bits == 8) {  // four bytes stored, three kept: the row has room for one more
                    for (int x = 0; x < width; ++x) {
                        std::memcpy(out + std::size_t(x) * 3, &palette_[stored[x]], 4);
                    }
                    break;
                }
                const int perByte = 8 / bits;
                const unsigned mask = (1u << bits) - 1;
                for (int x = 0; x < width; ++x) {
                    const int shift = 8 - bits * (x % perByte + 1);
                    const unsigned index = (stored[x / perByte] >> shift) & mask;
                    std::memcpy(out + std::size_t(x) * 3, &palette_[index], 3);
                }
                break;
            }
            case BmpStorage::BitFields: {
                const int bytes = layout_.bitsPerPixel / 8;
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* at = stored + std::size_t(x) * bytes;
                    std::uint32_t pixel = at[0] | (std::uint32_t(at[1]) << 8);
                    if (bytes == 4) {
                        pixel |= (std::uint32_t(at[2]) << 16) | (std::uint32_t(at[3]) << 24);
                    }
                    const unsigned a = alpha_.present() ? alpha_(pixel) : 255;
                    std::uint8_t* o = out + std::size_t(x) * 4;
                    o[0] = static_cast<std::uint8_t>((blue_(pixel) * a + 127) / 255);
                    o[1] = static_cast<std::uint8_t>((green_(pixel) * a + 127) / 255);
                    o[2] = static_cast<std::uint8_t>((red_(pixel) * a + 127) / 255);
                    o[3] = static_cast<std::uint8_t>(a);
                }
                break;
            }
            case BmpStorage::Bgr24:
            case BmpStorage::Rle8:
            case BmpStorage::Rle4:
                break;  // not converted here
        }
    }

    // An opaque colour as its bytes in memory: blue, green, red, alpha.
    static std::uint32_t bgra(QRgb colour) {
        std::uint32_t out = 0;
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(qBlue(colour)),
                                       static_cast<std::uint8_t>(qGreen(colour)),
                                       static_cast<std::uint8_t>(qRed(colour)), 255};
        std::memcpy(&out, bytes, 4);
        return out;
    }

private:
    const BmpLayout& layout_;
    ChannelScale red_, green_, blue_, alpha_;
    std::array<std::uint32_t, 256> palette_{};
};

// Rows the filter takes as they are stored: 24 bits, and 32 bits in the plain order.
bool takenAsStored(const BmpLayout& layout) {
    if (layout.storage == BmpStorage::Bgr24) return true;
    return layout.storage == BmpStorage::BitFields && layout.bitsPerPixel == 32 &&
           layout.alpha.mask == 0 && layout.red.mask == 0xFF && layout.red.shift == 16 &&
           layout.green.mask == 0xFF && layout.green.shift == 8 && layout.blue.mask == 0xFF &&
           layout.blue.shift == 0;
}

// Feeds the stored rows, read a block at a time, through the filter. A file cut short gives
// zero bytes for what is missing: black, or transparent where there is alpha.
void streamRows(QIODevice& device, const BmpLayout& layout, AreaShrink& shrink) {
    const qint64 rowBytes = layout.rowBytes;
    const qint64 rowsAtOnce = std::max<qint64>(1, kReadBytes / rowBytes);
    std::vector<std::uint8_t> block(std::size_t(rowsAtOnce * rowBytes));
    const bool direct = takenAsStored(layout);
    const RowConverter converter(layout);
    std::vector<std::uint8_t> converted(
        direct ? 0 : std::size_t(layout.width) * converter.channels() + 1);
    bool ended = layout.pixelsAt >= device.size() || !device.seek(layout.pixelsAt);
    for (qint64 row = 0; row < layout.height; row += rowsAtOnce) {
        const qint64 rows = std::min<qint64>(rowsAtOnce, layout.height - row);
        const qint64 wanted = rows * rowBytes;
        qint64 got = 0;
        if (!ended) {
            got = std::max<qint64>(0, device.read(reinterpret_cast<char*>(block.data()), wanted));
            ended = got < wanted;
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
}

}  // namespace

BmpPicture readBmp(QIODevice& device, const std::function<QSize(QSize)>& sizeFor,
                   qint64 mostPixels) {
    BmpLayout layout;
    if (!device.seek(0)) return {};
    const BmpHeaderVerdict header = readBmpHeader(device, layout);
    if (header == BmpHeaderVerdict::NotHandled) return {};
    if (header == BmpHeaderVerdict::Faulty ||
        (mostPixels > 0 && qint64(layout.width) * layout.height > mostPixels)) {
        return {BmpVerdict::Faulty, {}, {}};
    }
    const QSize natural(layout.width, layout.height);
    QSize wanted = sizeFor(natural);
    if (!isUsable(wanted)) wanted = natural;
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
    if (runLength) {
        // Codes that would start past the end are none: every pixel is skipped.
        if (!device.seek(std::min(layout.pixelsAt, device.size()))) {
            return {BmpVerdict::Faulty, {}, {}};
        }
        decodeRle(device, layout, [&shrink](const std::uint32_t* row) {
            shrink.addRow(reinterpret_cast<const std::uint8_t*>(row));
        });
    } else {
        streamRows(device, layout, shrink);
    }
    QImage image = shrink.finish();
    if (image.isNull()) return {BmpVerdict::Faulty, {}, {}};
    if (image.size() != wanted) {
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull()) return {BmpVerdict::Faulty, {}, {}};
    }
    return {BmpVerdict::Decoded, natural, image};
}

}  // namespace zubrik
