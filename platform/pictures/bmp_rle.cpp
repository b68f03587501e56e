// SPDX-License-Identifier: MIT
#include "platform/pictures/bmp_rle.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/pictures/byte_source.h"

namespace zubrik {

namespace {

// Turns run-length codes into full rows of 32-bit pixels while holding only one row. decodeRle
// takes the codes apart byte by byte and tells a RowWriter what to put, skip or end; the writer
// keeps the position and hands a row to the callback when it is left. Whatever way the codes stop,
// the remaining rows are flushed, so the callback gets exactly the picture's height in rows.
constexpr std::uint32_t kSkipped = 0;  // transparent

// The rows as the codes write them, each handed on when the codes leave it.
class RowWriter {
public:
    RowWriter(const BmpLayout& layout, const std::function<void(const std::uint32_t*)>& takeRow)
        : width_(layout.width),
          height_(layout.height),
          row_(std::size_t(layout.width), kSkipped),
          takeRow_(takeRow) {
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            const QRgb colour = layout.colours[i];
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(qBlue(colour)),
                                           static_cast<std::uint8_t>(qGreen(colour)),
                                           static_cast<std::uint8_t>(qRed(colour)), 255};
            // Copying bytes keeps blue, green, red, alpha in that order in memory whatever the
            // machine's byte order.
            std::memcpy(&palette_[i], bytes, 4);
        }
    }

    bool done() const { return y_ >= height_; }

    // The column moves on even past the edge, so a run never wraps into the next row: at width 5,
    // a run of 8 from column 0 writes five pixels and drops three.
    void put(unsigned index) {
        if (x_ < width_ && !done()) row_[std::size_t(x_)] = palette_[index & 0xFF];
        ++x_;
    }

    void endLine() {
        if (done()) return;
        takeRow_(row_.data());
        std::fill(row_.begin(), row_.end(), kSkipped);
        ++y_;
        x_ = 0;
    }

    // Rows passed over go through endLine so that each is still handed on. As endLine returns to
    // column 0, the column is put back each time: from column 3, a move of 2 right and 1 up ends
    // at column 5 of the next row.
    void moveBy(int right, int up) {
        for (int i = 0; i < up && !done(); ++i) {
            const int x = x_;
            endLine();
            x_ = x;
        }
        x_ = std::min(x_ + right, width_);
    }

    void endPicture() {
        while (!done()) endLine();
    }

private:
    int width_;
    int height_;
    int x_ = 0;
    int y_ = 0;
    std::vector<std::uint32_t> row_;
    std::array<std::uint32_t, 256> palette_{};
    // Held by reference, so the function must outlive the writer, as decodeRle's parameter does.
    const std::function<void(const std::uint32_t*)>& takeRow_;
};

}  // namespace

bool decodeRle(QIODevice& device, const BmpLayout& layout,
               const std::function<void(const std::uint32_t* row)>& takeRow) {
    const bool fourBits = layout.storage == BmpStorage::Rle4;
    ByteSource bytes(device);
    RowWriter rows(layout, takeRow);
    unsigned char count = 0;
    unsigned char value = 0;
    bool ended = false;  // by its end code, or by its last line
    bool cutShort = false;
    const auto read = [&bytes, &cutShort](unsigned char& byte) {
        cutShort = !bytes.next(byte);
        return !cutShort;
    };
    // Completion is tested before reading, so data that stops right after the last line was ended
    // does not count as cut short.
    while (!(ended = rows.done()) && read(count) && read(value)) {
        if (count > 0) {  // a run: one index, or two alternating in RLE4
            for (int i = 0; i < count; ++i) {
                // In RLE4 the high half comes first: count 5 with value 0x3A gives 3, 10, 3, 10,
                // 3.
                rows.put(fourBits ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            }
            continue;
        }
        if (value == 0) {
            rows.endLine();
        } else if (value == 1) {
            ended = true;
            break;
        } else if (value == 2) {
            unsigned char right = 0;
            unsigned char up = 0;
            if (!read(right) || !read(up)) break;
            rows.moveBy(right, up);
        } else {  // that many indices as they stand, padded to a whole 16-bit word
            const int pixels = value;
            // Five RLE4 pixels take three bytes and so one pad byte; seven take four and need
            // none.
            const int stored = fourBits ? (pixels + 1) / 2 : pixels;
            unsigned char byte = 0;
            for (int i = 0; i < pixels; ++i) {
                if (!fourBits) {
                    if (!read(byte)) break;
                    rows.put(byte);
                } else if (i % 2 == 0) {
                    if (!read(byte)) break;
                    rows.put(byte >> 4);
                } else {
                    rows.put(byte & 0x0F);
                }
            }
            // The breaks above leave only the pixel loop; this one stops the decoding.
            if (cutShort) break;
            // The pad byte carries nothing: a file that ends without it lacks no pixel.
            if (stored % 2 == 1 && !bytes.skip(1)) break;
        }
    }
    rows.endPicture();
    return cutShort && !ended;
}

}  // namespace zubrik
