#include "bench/gif_writer.h"

#include <QFile>

#include <cstdint>
#include <vector>

namespace zubrik::bench {

namespace {

constexpr int kMinimumCodeSize = 8;
constexpr uint32_t kClearCode = 1u << kMinimumCodeSize;
constexpr uint32_t kEndCode = kClearCode + 1;
constexpr int kCodeBits = kMinimumCodeSize + 1;
// A decoder adds one table entry per code after the first since a clear; 258 + 253 entries
// keep it below 512, where it would switch to 10-bit codes.
constexpr int kCodesPerClear = 254;
constexpr int kCubeSteps = 6;

// Bits packed from the lowest up, as GIF's LZW wants them.
class BitWriter {
public:
    void put(uint32_t code, int bits) {
        pending_ |= static_cast<uint64_t>(code) << pendingBits_;
        pendingBits_ += bits;
        while (pendingBits_ >= 8) {
            bytes_.push_back(static_cast<char>(pending_ & 0xFF));
            pending_ >>= 8;
            pendingBits_ -= 8;
        }
    }
    QByteArray finish() {
        if (pendingBits_ > 0) bytes_.push_back(static_cast<char>(pending_ & 0xFF));
        pending_ = 0;
        pendingBits_ = 0;
        return std::move(bytes_);
    }

private:
    QByteArray bytes_;
    uint64_t pending_ = 0;
    int pendingBits_ = 0;
};

void putWord(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

uint32_t cubeStep(uint8_t value) { return value * kCubeSteps / 256; }

}  // namespace

bool writeGif(const QString& path, const PhotoPixels& pixels) {
    const int width = pixels.width();
    const int height = pixels.height();
    if (width > 0xFFFF || height > 0xFFFF) return false;

    QByteArray out("GIF89a");
    putWord(out, width);
    putWord(out, height);
    out.append(static_cast<char>(0xF7));  // a global colour table of 256 entries
    out.append('\0');                     // background colour
    out.append('\0');                     // no aspect ratio
    for (int i = 0; i < 256; ++i) {
        const int level = i < kCubeSteps * kCubeSteps * kCubeSteps ? -1 : (i - 216) * 255 / 39;
        const int r = level >= 0 ? level : (i / 36) * 51;
        const int g = level >= 0 ? level : (i / 6 % 6) * 51;
        const int b = level >= 0 ? level : (i % 6) * 51;
        out.append(static_cast<char>(r));
        out.append(static_cast<char>(g));
        out.append(static_cast<char>(b));
    }
    out.append(',');
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, width);
    putWord(out, height);
    out.append('\0');  // no local colour table, not interlaced
    out.append(static_cast<char>(kMinimumCodeSize));

    BitWriter codes;
    std::vector<uint8_t> line(static_cast<size_t>(width) * 3);
    int sinceClear = kCodesPerClear;
    for (int y = 0; y < height; ++y) {
        pixels.row(y, line.data());
        for (int x = 0; x < width; ++x) {
            if (sinceClear == kCodesPerClear) {
                codes.put(kClearCode, kCodeBits);
                sinceClear = 0;
            }
            const uint8_t* p = &line[static_cast<size_t>(x) * 3];
            codes.put(cubeStep(p[0]) * 36 + cubeStep(p[1]) * 6 + cubeStep(p[2]), kCodeBits);
            ++sinceClear;
        }
    }
    codes.put(kEndCode, kCodeBits);
    const QByteArray data = codes.finish();
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype length = std::min<qsizetype>(255, data.size() - at);
        out.append(static_cast<char>(length));
        out.append(data.constData() + at, length);
    }
    out.append('\0');  // end of the image data
    out.append(';');   // trailer

    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.flush();
}

}  // namespace zubrik::bench
