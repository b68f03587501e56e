// SPDX-License-Identifier: MIT
#pragma once

#include <QRgb>

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/pictures/bmp_header.h"

namespace zubrik {

// Turning a BMP's stored rows into the bytes the area filter takes, for the whole picture and
// for a part of it alike.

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
inline bool takenAsStored(const BmpLayout& layout) {
    if (layout.storage == BmpStorage::Bgr24) return true;
    return layout.storage == BmpStorage::BitFields && layout.bitsPerPixel == 32 &&
           layout.alpha.mask == 0 && layout.red.mask == 0xFF && layout.red.shift == 16 &&
           layout.green.mask == 0xFF && layout.green.shift == 8 && layout.blue.mask == 0xFF &&
           layout.blue.shift == 0;
}

}  // namespace zubrik
