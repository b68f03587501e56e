// SPDX-License-Identifier: MIT
#include "platform/pictures/jpeg_dc_preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/pictures/byte_source.h"

namespace zubrik {

namespace {

// Walks a JPEG's markers once, front to back, and builds a picture with one pixel per 8 x 8 block
// from the DC coefficients. Reader::read drives it: the table, frame and restart-interval segments
// fill shared state that later scans depend on, so a scan before its frame is refused. Each scan
// hands the byte source to a BitReader, which takes no byte beyond the one it is working on and
// returns the marker it stopped at, so the segment loop resumes from there. DC scans accumulate in
// each component's coefficient array. Reader::image turns those into colours and is called after
// read has succeeded.
constexpr int kMostComponents = 3;

// A canonical Huffman table, indexed by code length from 1 to 16, with entry 0 unused. Codes of
// one length are consecutive numbers, so the first code and the count decide whether the bits read
// so far form a code. With no 1-bit codes, one 2-bit code and five 3-bit codes, firstCode[3] is 2
// and firstIndex[3] is 1, so the bits 110 (6) have offset 4 and select values[5].
struct HuffmanTable {
    std::array<int, 17> count{};       // codes of each length
    std::array<int, 17> firstCode{};   // the first code of each length
    std::array<int, 17> firstIndex{};  // where that length's values start
    std::array<unsigned char, 256> values{};
    bool defined = false;
};

// One colour plane, with h and v its sampling factors. The coefficients start at zero, which
// level() shows as 128, so blocks that no scan reached come out mid-grey, or neutral in a chroma
// plane.
struct Component {
    int id = 0;
    int h = 1;
    int v = 1;
    int table = 0;  // quantisation table
    int quantDc = 0;
    // Set by the first DC scan that uses the component. The quantiser is copied then, because a
    // later segment may put a different table in the same slot.
    bool quantLatched = false;
    int blocksWide = 0;  // blocks stored, padded to whole MCUs
    int blocksHigh = 0;
    // Row by row, blocksWide to a row, in units of the quantiser.
    std::vector<int16_t> dc;
};

// Sizes in pixels and in MCUs; an MCU covers 8 * hMax by 8 * vMax pixels.
struct Frame {
    int width = 0;
    int height = 0;
    int hMax = 1;
    int vMax = 1;
    int mcusWide = 0;
    int mcusHigh = 0;
    std::vector<Component> components;
};

// Reads the coded data of a scan bit by bit; at a marker it stops and gives zeros, as
// libjpeg does with data cut short, and keeps the marker for the caller.
class BitReader {
public:
    explicit BitReader(ByteSource& bytes) : bytes_(bytes) {}

    // Most significant bit first. After a marker, fill() supplies zero bytes without end, so
    // callers need no failure path here but must test exhausted() to stop early.
    int bit() {
        if (count_ == 0) fill();
        --count_;
        return (buffer_ >> count_) & 1;
    }
    int bits(int n) {
        int value = 0;
        for (int i = 0; i < n; ++i) value = (value << 1) | bit();
        return value;
    }
    // Drops the bits left in the byte and the restart marker that should follow.
    void restart() {
        count_ = 0;
        // If the decoder stopped short of the restart marker, the bytes between are skipped, which
        // puts it back in step. A marker of another kind stays pending, and the bits after it are
        // zeros.
        if (marker_ == 0) findMarker();
        if (marker_ >= 0xD0 && marker_ <= 0xD7) marker_ = 0;
    }
    // Whether the coded data has ended: what follows would be zeros only.
    bool exhausted() const { return marker_ != 0 && (marker_ < 0xD0 || marker_ > 0xD7); }
    // The marker after the coded data.
    unsigned char finish() {
        if (marker_ == 0) findMarker();
        return marker_;
    }

private:
    void fill() {
        unsigned char byte = 0;
        if (marker_ == 0 && bytes_.next(byte)) {
            // In coded data FF 00 stands for a plain FF byte, so the 00 is dropped and FF kept. FF
            // followed by anything but 00 or another FF is a marker, and zeros are given in its
            // place.
            if (byte == 0xFF) {
                unsigned char next = 0;
                do {
                    if (!bytes_.next(next)) next = 0xD9;
                } while (next == 0xFF);
                if (next != 0x00) {
                    marker_ = next;
                    byte = 0;
                }
            }
        } else {
            byte = 0;
            // The end of the device is treated as an end-of-image marker, so a file without one
            // still finishes.
            if (marker_ == 0) marker_ = 0xD9;
        }
        buffer_ = byte;
        count_ = 8;
    }
    void findMarker() {
        unsigned char byte = 0;
        for (;;) {
            if (!bytes_.skipPast(0xFF)) {
                marker_ = 0xD9;
                return;
            }
            do {
                if (!bytes_.next(byte)) {
                    marker_ = 0xD9;
                    return;
                }
            } while (byte == 0xFF);
            // FF 00 is coded data, not a marker, so the search goes on.
            if (byte != 0x00) {
                marker_ = byte;
                return;
            }
        }
    }

    ByteSource& bytes_;
    unsigned buffer_ = 0;
    int count_ = 0;
    unsigned char marker_ = 0;
};

// Adds a bit at a time until the code falls in the range of its length. Returns -1 when 16 bits
// match nothing, which an undefined or incomplete table can cause.
int decodeHuffman(BitReader& in, const HuffmanTable& table) {
    int code = 0;
    for (int length = 1; length <= 16; ++length) {
        code = (code << 1) | in.bit();
        const int offset = code - table.firstCode[length];
        if (offset >= 0 && offset < table.count[length]) {
            return table.values[table.firstIndex[length] + offset];
        }
    }
    return -1;
}

// The sign-extended difference of `size` bits.
int extend(int value, int size) {
    return size > 0 && value < (1 << (size - 1)) ? value - (1 << size) + 1 : value;
}

// Holds the state gathered from the segments. It keeps a reference to the byte source, which must
// outlive it.
class Reader {
public:
    Reader(ByteSource& bytes, qint64 mostPixels) : bytes_(bytes), mostPixels_(mostPixels) {}

    // Returns true when there is a frame and at least one DC scan to show, even if the file ends
    // without its end marker. A refused segment gives false, whatever was decoded before it.
    bool read() {
        unsigned char byte = 0;
        if (!bytes_.next(byte) || byte != 0xFF || !bytes_.next(byte) || byte != 0xD8) return false;
        unsigned char marker = 0;
        if (!nextMarker(marker)) return false;
        for (;;) {
            if (marker == 0xD9) return frameSeen_ && scansSeen_;
            if (marker >= 0xD0 && marker <= 0xD7) {
                if (!nextMarker(marker)) return false;
                continue;
            }
            std::vector<unsigned char> segment;
            if (!readSegment(segment)) return false;
            if (marker == 0xDA) {
                // scan() replaces the marker with the one that ended its data, so nextMarker must
                // not be called here: it would expect another FF.
                if (!scan(segment, marker)) return false;
                if (marker == 0) return frameSeen_ && scansSeen_;  // cut short
                continue;
            }
            if (!takeSegment(marker, segment)) return false;
            if (!nextMarker(marker)) return frameSeen_ && scansSeen_;
        }
    }

    QImage image() const;

private:
    bool nextMarker(unsigned char& marker) {
        unsigned char byte = 0;
        if (!bytes_.next(byte) || byte != 0xFF) return false;
        do {
            if (!bytes_.next(byte)) return false;
        } while (byte == 0xFF);
        marker = byte;
        return true;
    }
    bool readSegment(std::vector<unsigned char>& segment) {
        unsigned char high = 0;
        unsigned char low = 0;
        if (!bytes_.next(high) || !bytes_.next(low)) return false;
        // The length counts its own two bytes, so less than 2 is faulty and exactly 2 is an empty
        // segment.
        const int length = (high << 8) | low;
        if (length < 2) return false;
        segment.resize(static_cast<size_t>(length - 2));
        for (unsigned char& byte : segment) {
            if (!bytes_.next(byte)) return false;
        }
        return true;
    }
    bool takeSegment(unsigned char marker, const std::vector<unsigned char>& s);
    bool takeFrame(const std::vector<unsigned char>& s);
    bool takeTables(const std::vector<unsigned char>& s);
    bool takeQuantisation(const std::vector<unsigned char>& s);
    bool scan(const std::vector<unsigned char>& s, unsigned char& marker);
    void decodeBlock(BitReader& in, Component& c, int index, int& predictor, int dcTable, int al,
                     bool refining);

    ByteSource& bytes_;
    qint64 mostPixels_;
    Frame frame_;
    std::array<HuffmanTable, 4> dcTables_{};
    std::array<int, 4> quantDc_{};
    int restartInterval_ = 0;
    bool adobeRgb_ = false;
    bool frameSeen_ = false;
    bool scansSeen_ = false;
};

bool Reader::takeSegment(unsigned char marker, const std::vector<unsigned char>& s) {
    // A second frame is refused. Scans hold pointers into the component list, and the arrays are
    // sized once.
    if (marker == 0xC2) return !frameSeen_ && takeFrame(s);
    // Only progressive Huffman coding: any other frame is for the other readers.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC) return false;
    if (marker == 0xC4) return takeTables(s);
    if (marker == 0xDB) return takeQuantisation(s);
    if (marker == 0xDD) {
        if (s.size() < 2) return false;
        restartInterval_ = (s[0] << 8) | s[1];
        return true;
    }
    // Byte 11 of the Adobe segment is its colour transform; 0 means three components are stored as
    // RGB, not YCbCr.
    if (marker == 0xEE && s.size() >= 12 && std::equal(s.begin(), s.begin() + 5, "Adobe")) {
        adobeRgb_ = s[11] == 0;
    }
    return true;
}

// Checks the frame and allocates the coefficient arrays. The pixel limit is tested before the
// allocation, and in 64 bits, because 65535 x 65535 does not fit an int.
bool Reader::takeFrame(const std::vector<unsigned char>& s) {
    if (s.size() < 6 || s[0] != 8) return false;
    frame_.height = (s[1] << 8) | s[2];
    frame_.width = (s[3] << 8) | s[4];
    const int count = s[5];
    if (frame_.width == 0 || frame_.height == 0 ||
        qint64{frame_.width} * frame_.height > mostPixels_ ||
        (count != 1 && count != kMostComponents) || s.size() < 6 + static_cast<size_t>(count) * 3) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        Component c;
        c.id = s[6 + i * 3];
        c.h = s[7 + i * 3] >> 4;
        c.v = s[7 + i * 3] & 15;
        c.table = s[8 + i * 3];
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.table > 3) return false;
        frame_.hMax = std::max(frame_.hMax, c.h);
        frame_.vMax = std::max(frame_.vMax, c.v);
        frame_.components.push_back(std::move(c));
    }
    // Needs the largest factors over all components, hence the second loop. A width of 100 with
    // hMax 2 gives 115 / 16 = 7 MCUs, so a component with h = 2 stores 14 blocks a row, though 13
    // cover the picture.
    frame_.mcusWide = (frame_.width + 8 * frame_.hMax - 1) / (8 * frame_.hMax);
    frame_.mcusHigh = (frame_.height + 8 * frame_.vMax - 1) / (8 * frame_.vMax);
    for (Component& c : frame_.components) {
        c.blocksWide = frame_.mcusWide * c.h;
        c.blocksHigh = frame_.mcusHigh * c.v;
        c.dc.assign(static_cast<size_t>(c.blocksWide) * static_cast<size_t>(c.blocksHigh), 0);
    }
    frameSeen_ = true;
    return true;
}

// One segment may hold several tables, each 17 bytes of header and counts followed by its values.
// A table replaces the earlier one in its slot, so a scan uses those in force when it starts.
bool Reader::takeTables(const std::vector<unsigned char>& s) {
    size_t at = 0;
    while (at < s.size()) {
        if (at + 17 > s.size()) return false;
        const int kind = s[at] >> 4;
        const int slot = s[at] & 15;
        if (kind > 1 || slot > 3) return false;
        HuffmanTable table;
        int total = 0;
        int code = 0;
        for (int length = 1; length <= 16; ++length) {
            table.count[length] = s[at + length];
            table.firstCode[length] = code;
            table.firstIndex[length] = total;
            total += table.count[length];
            // The next length's codes start after the last code of this one, with a zero bit
            // appended.
            code = (code + table.count[length]) << 1;
        }
        // Tested before the copy: the counts could add up to more than the 256 values or the bytes
        // present.
        if (total > 256 || at + 17 + static_cast<size_t>(total) > s.size()) return false;
        std::copy_n(s.begin() + static_cast<std::ptrdiff_t>(at + 17), total, table.values.begin());
        table.defined = true;
        if (kind == 0) dcTables_[slot] = table;  // the AC tables serve scans passed over
        at += 17 + static_cast<size_t>(total);
    }
    return true;
}

bool Reader::takeQuantisation(const std::vector<unsigned char>& s) {
    size_t at = 0;
    while (at < s.size()) {
        const int precision = s[at] >> 4;
        const int slot = s[at] & 15;
        const size_t size = precision == 0 ? 64 : 128;
        if (precision > 1 || slot > 3 || at + 1 + size > s.size()) return false;
        // The first entry is the DC quantiser, the one value of the 64 needed here. Precision 1
        // stores entries as two bytes, high byte first.
        quantDc_[slot] = precision == 0 ? s[at + 1] : (s[at + 1] << 8) | s[at + 2];
        at += 1 + size;
    }
    return true;
}

void Reader::decodeBlock(BitReader& in, Component& c, int index, int& predictor, int dcTable,
                         int al, bool refining) {
    int16_t& value = c.dc[static_cast<size_t>(index)];
    // A refining scan carries one raw bit per block, with no Huffman code or predictor. OR also
    // works on negatives in two's complement: -3 sent with al = 1 is stored as -6, and a refining
    // 1 bit makes it -5.
    if (refining) {
        if (in.bit() != 0) value = static_cast<int16_t>(value | (1 << al));
        return;
    }
    const int size = decodeHuffman(in, dcTables_[dcTable]);
    if (size < 0 || size > 11) return;  // a faulty code leaves the block as it is
    // Kept to what a coefficient can hold, so that faulty data cannot overflow it.
    predictor = std::clamp(predictor + extend(in.bits(size), size), -32768, 32767);
    value = static_cast<int16_t>(predictor * (1 << al));
}

// Decodes one scan into the coefficients, or passes over it, and sets marker to what follows.
// False means a faulty header or a missing table.
bool Reader::scan(const std::vector<unsigned char>& s, unsigned char& marker) {
    if (!frameSeen_ || s.empty()) return false;
    const int count = s[0];
    if (count < 1 || count > kMostComponents || s.size() < 4 + static_cast<size_t>(count) * 2) {
        return false;
    }
    std::vector<Component*> in;
    std::vector<int> tables;
    for (int i = 0; i < count; ++i) {
        const int id = s[1 + i * 2];
        const auto found = std::find_if(frame_.components.begin(), frame_.components.end(),
                                        [id](const Component& c) { return c.id == id; });
        if (found == frame_.components.end()) return false;
        in.push_back(&*found);
        tables.push_back(s[2 + i * 2] >> 4);
        if (tables.back() > 3) return false;
    }
    const size_t at = 1 + static_cast<size_t>(count) * 2;
    const int ss = s[at];
    const int ah = s[at + 2] >> 4;
    const int al = s[at + 2] & 15;
    BitReader bits(bytes_);
    if (ss != 0 || al > 13) {  // an AC scan: its data is passed over
        marker = bits.finish();
        return true;
    }
    const bool refining = ah != 0;
    for (size_t i = 0; i < in.size(); ++i) {
        // Refining scans use no Huffman table, so theirs need not be defined.
        if (!refining && !dcTables_[static_cast<size_t>(tables[i])].defined) return false;
        if (!in[i]->quantLatched) {
            in[i]->quantDc = quantDc_[static_cast<size_t>(in[i]->table)];
            in[i]->quantLatched = true;
        }
    }
    scansSeen_ = true;
    std::array<int, kMostComponents> predictors{};
    int untilRestart = restartInterval_;
    // Called before each MCU. With an interval of 4 the first restart comes before the fifth MCU.
    // The predictors go back to zero because differences start afresh after a restart marker.
    const auto restartIfDue = [&] {
        if (restartInterval_ == 0) return;
        if (untilRestart == 0) {
            bits.restart();
            predictors.fill(0);
            untilRestart = restartInterval_;
        }
        --untilRestart;
    };
    if (count == 1) {
        // One component: its own blocks in rows, only those inside the picture.
        Component& c = *in[0];
        // The component's own size, rounded up, then in blocks: width 100 with h = 1 and hMax = 2
        // gives 50 samples and 7 blocks. With h = 2 it gives 13 while the array row is 14 wide, so
        // the index below steps by blocksWide.
        const int wide = (((frame_.width * c.h) + frame_.hMax - 1) / frame_.hMax + 7) / 8;
        const int high = (((frame_.height * c.v) + frame_.vMax - 1) / frame_.vMax + 7) / 8;
        // A scan cut short ends there: a lying header costs no pass over blocks it lacks.
        for (int y = 0; y < high && !bits.exhausted(); ++y) {
            for (int x = 0; x < wide; ++x) {
                restartIfDue();
                decodeBlock(bits, c, y * c.blocksWide + x, predictors[0], tables[0], al, refining);
            }
        }
    } else {
        for (int my = 0; my < frame_.mcusHigh && !bits.exhausted(); ++my) {
            for (int mx = 0; mx < frame_.mcusWide; ++mx) {
                restartIfDue();
                for (size_t i = 0; i < in.size(); ++i) {
                    Component& c = *in[i];
                    for (int by = 0; by < c.v; ++by) {
                        for (int bx = 0; bx < c.h; ++bx) {
                            // Each MCU carries h x v blocks of a component, padding included. With
                            // h = v = 2 and 14 blocks a row, my = 1, mx = 3, by = 1, bx = 0 gives
                            // 3 * 14 + 6 = 48.
                            const int index = (my * c.v + by) * c.blocksWide + mx * c.h + bx;
                            decodeBlock(bits, c, index, predictors[i], tables[i], al, refining);
                        }
                    }
                }
            }
        }
    }
    marker = bits.finish();
    return true;
}

unsigned char clamped(int value) { return static_cast<unsigned char>(std::clamp(value, 0, 255)); }

// The block's average from its DC coefficient: the inverse transform divides it by 8.
int level(const Component& c, int x, int y, const Frame& frame) {
    // x and y count output pixels, which are blocks at the finest sampling. A component with h = 1
    // under hMax = 2 repeats each block across two pixels: x = 4 and x = 5 both read block 2.
    const int bx = x * c.h / frame.hMax;
    const int by = y * c.v / frame.vMax;
    // Adding 128 undoes the shift that centres samples on zero: a coefficient of 20 with quantiser
    // 16 gives 320 / 8 + 128 = 168.
    return c.dc[static_cast<size_t>(by) * static_cast<size_t>(c.blocksWide) +
                static_cast<size_t>(bx)] *
               c.quantDc / 8 +
           128;
}

QImage Reader::image() const {
    // Rounded up, so a partly filled last block still gets a pixel; the MCU padding beyond it is
    // left out.
    const int wide = (frame_.width + 7) / 8;
    const int high = (frame_.height + 7) / 8;
    QImage out(wide, high, QImage::Format_RGB32);
    if (out.isNull()) return out;
    const bool grey = frame_.components.size() == 1;
    for (int y = 0; y < high; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < wide; ++x) {
            const int first = level(frame_.components[0], x, y, frame_);
            if (grey) {
                const unsigned char g = clamped(first);
                // Leaves before the second and third components are read, which a grey picture
                // does not have.
                line[x] = qRgb(g, g, g);
                continue;
            }
            const int second = level(frame_.components[1], x, y, frame_);
            const int third = level(frame_.components[2], x, y, frame_);
            if (adobeRgb_) {
                line[x] = qRgb(clamped(first), clamped(second), clamped(third));
                continue;
            }
            // YCbCr to RGB with the JFIF factors, where chroma 128 is neutral. Results can fall
            // outside 0 to 255, hence the clamping.
            const double cb = second - 128;
            const double cr = third - 128;
            line[x] =
                qRgb(clamped(static_cast<int>(std::lround(first + 1.402 * cr))),
                     clamped(static_cast<int>(std::lround(first - 0.344136 * cb - 0.714136 * cr))),
                     clamped(static_cast<int>(std::lround(first + 1.772 * cb))));
        }
    }
    return out;
}

}  // namespace

QImage jpegDcPreview(QIODevice& device, qint64 mostPixels) {
    ByteSource bytes(device);
    Reader reader(bytes, mostPixels);
    if (!reader.read()) return {};
    return reader.image();
}

}  // namespace zubrik
