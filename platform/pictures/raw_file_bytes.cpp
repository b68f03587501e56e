// SPDX-License-Identifier: MIT
// A RAW file read into memory but for its raw data, found by walking its TIFF IFDs here.
#include "platform/pictures/raw_file_bytes.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace zubrik {

namespace {

// Less than this is read whatever it is: the walk then cannot cost more than it saves.
constexpr qint64 kLeastUnread = qint64{256} * 1024;
constexpr int kMostIfds = 64;
constexpr quint32 kMostEntries = 4096;
constexpr quint32 kMostValues = 65536;  // strips or tiles of one IFD looked at
constexpr int kMostJpegSegments = 64;
constexpr qint64 kBlock = qint64{8} * 1024 * 1024;

constexpr quint16 kStripOffsets = 0x0111;
constexpr quint16 kStripByteCounts = 0x0117;
constexpr quint16 kTileOffsets = 0x0144;
constexpr quint16 kTileByteCounts = 0x0145;
constexpr quint16 kSubIfds = 0x014A;
constexpr quint16 kShort = 3;
constexpr quint16 kLong = 4;
constexpr quint16 kIfd = 13;

struct Range {
    qint64 from = 0;
    qint64 to = 0;  // past the last byte
};

// Exact reads at a place, for the walk; a failure is only the end of the walk.
class Reader {
public:
    Reader(QIODevice& file, qint64 size) : file_(file), size_(size) {}

    std::optional<QByteArray> read(qint64 at, qint64 count) {
        if (at < 0 || count < 0 || at > size_ || count > size_ - at || !file_.seek(at)) {
            return std::nullopt;
        }
        QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
        qint64 got = 0;
        while (got < count) {
            const qint64 read = file_.read(bytes.data() + got, count - got);
            if (read <= 0) return std::nullopt;
            got += read;
        }
        return bytes;
    }
    qint64 size() const { return size_; }

private:
    QIODevice& file_;
    qint64 size_;
};

class Numbers {
public:
    explicit Numbers(bool little) : little_(little) {}
    quint16 u16(const QByteArray& bytes, qsizetype at) const {
        const auto b = [&](qsizetype i) { return quint16(static_cast<unsigned char>(bytes[i])); };
        return little_ ? quint16(b(at) | (b(at + 1) << 8)) : quint16((b(at) << 8) | b(at + 1));
    }
    quint32 u32(const QByteArray& bytes, qsizetype at) const {
        const quint32 high = little_ ? u16(bytes, at + 2) : u16(bytes, at);
        const quint32 low = little_ ? u16(bytes, at) : u16(bytes, at + 2);
        return (high << 16) | low;
    }

private:
    bool little_;
};

// Sure to be raw data: no JPEG at all, or one whose frame no decoder here reads (the lossless
// JPEG of a CR2's or DNG's raw data). In doubt it is read.
bool isRawData(Reader& reader, qint64 at) {
    const std::optional<QByteArray> start = reader.read(at, 2);
    if (!start) return false;
    if (static_cast<unsigned char>((*start)[0]) != 0xFF ||
        static_cast<unsigned char>((*start)[1]) != 0xD8) {
        return true;
    }
    qint64 place = at + 2;
    for (int segment = 0; segment < kMostJpegSegments; ++segment) {
        const std::optional<QByteArray> marker = reader.read(place, 4);
        if (!marker || static_cast<unsigned char>((*marker)[0]) != 0xFF) return false;
        const int kind = static_cast<unsigned char>((*marker)[1]);
        if (kind == 0xC0 || kind == 0xC1 || kind == 0xC2) return false;  // a picture we show
        const bool frame =
            kind >= 0xC3 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
        if (frame) return true;
        if (kind == 0xD9 || kind == 0xDA) return false;
        const int length = (static_cast<unsigned char>((*marker)[2]) << 8) |
                           static_cast<unsigned char>((*marker)[3]);
        if (length < 2) return false;
        place += 2 + length;
    }
    return false;
}

struct Entry {
    quint16 type = 0;
    quint32 count = 0;
    QByteArray field;  // the four bytes of the value or its offset
};

class IfdWalk {
public:
    IfdWalk(Reader& reader, bool little) : reader_(reader), numbers_(little) {}

    void run(quint32 first) {
        std::vector<quint32> waiting{first};
        std::set<quint32> seen;
        while (!waiting.empty() && int(seen.size()) < kMostIfds) {
            const quint32 at = waiting.back();
            waiting.pop_back();
            if (at == 0 || !seen.insert(at).second) continue;
            visit(at, waiting);
        }
    }

    // The raw data found, but for any part that holds an IFD or its values.
    std::vector<Range> unread() const {
        std::vector<Range> ranges;
        for (const Range& data : data_) {
            const bool overlaps = std::any_of(
                structure_.begin(), structure_.end(),
                [&](const Range& part) { return part.from < data.to && data.from < part.to; });
            if (!overlaps) ranges.push_back(data);
        }
        return ranges;
    }

private:
    void visit(quint32 at, std::vector<quint32>& waiting) {
        const std::optional<QByteArray> head = reader_.read(at, 2);
        if (!head) return;
        const quint32 count = numbers_.u16(*head, 0);
        if (count == 0 || count > kMostEntries) return;
        const qint64 length = qint64{12} * count + 4;
        const std::optional<QByteArray> body = reader_.read(qint64{at} + 2, length);
        if (!body) return;
        structure_.push_back({qint64{at}, qint64{at} + 2 + length});
        std::optional<Entry> offsets, counts, tileOffsets, tileCounts;
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype place = qsizetype(i) * 12;
            const quint16 tag = numbers_.u16(*body, place);
            Entry entry{numbers_.u16(*body, place + 2), numbers_.u32(*body, place + 4),
                        body->mid(place + 8, 4)};
            if (tag == kStripOffsets) offsets = entry;
            if (tag == kStripByteCounts) counts = entry;
            if (tag == kTileOffsets) tileOffsets = entry;
            if (tag == kTileByteCounts) tileCounts = entry;
            if (tag == kSubIfds) {
                for (const quint32 sub : values(entry)) waiting.push_back(sub);
            }
        }
        waiting.push_back(numbers_.u32(*body, qsizetype(length) - 4));
        if (offsets && counts) addData(*offsets, *counts);
        if (tileOffsets && tileCounts) addData(*tileOffsets, *tileCounts);
    }

    std::vector<quint32> values(const Entry& entry) {
        const int size = entry.type == kShort                        ? 2
                         : entry.type == kLong || entry.type == kIfd ? 4
                                                                     : 0;
        if (size == 0 || entry.count == 0 || entry.count > kMostValues) return {};
        const qint64 bytes = qint64{size} * entry.count;
        QByteArray data = entry.field;
        if (bytes > 4) {
            const qint64 at = numbers_.u32(entry.field, 0);
            const std::optional<QByteArray> read = reader_.read(at, bytes);
            if (!read) return {};
            structure_.push_back({at, at + bytes});
            data = *read;
        }
        std::vector<quint32> numbers;
        numbers.reserve(entry.count);
        for (quint32 i = 0; i < entry.count; ++i) {
            numbers.push_back(size == 2 ? numbers_.u16(data, qsizetype(i) * 2)
                                        : numbers_.u32(data, qsizetype(i) * 4));
        }
        return numbers;
    }

    void addData(const Entry& offsetsEntry, const Entry& countsEntry) {
        const std::vector<quint32> offsets = values(offsetsEntry);
        const std::vector<quint32> counts = values(countsEntry);
        if (offsets.empty() || offsets.size() != counts.size()) return;
        qint64 total = 0;
        for (const quint32 count : counts) total += count;
        if (total < kLeastUnread || !isRawData(reader_, offsets.front())) return;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const qint64 from = std::min<qint64>(offsets[i], reader_.size());
            const qint64 to = std::min<qint64>(qint64{offsets[i]} + counts[i], reader_.size());
            if (from < to) data_.push_back({from, to});
        }
    }

    Reader& reader_;
    Numbers numbers_;
    std::vector<Range> data_;       // the raw data's strips or tiles
    std::vector<Range> structure_;  // the IFDs and their values, read
};

// The raw data of a TIFF-based RAW file, sorted and merged; none for any other file.
std::vector<Range> rawData(QIODevice& file, qint64 size) {
    Reader reader(file, size);
    const std::optional<QByteArray> header = reader.read(0, 8);
    if (!header) return {};
    const bool little = header->startsWith("II");
    if (!little && !header->startsWith("MM")) return {};
    const Numbers numbers(little);
    const quint16 magic = numbers.u16(*header, 2);
    // TIFF's 42, and the marks of ORF ("RO", "RS") and RW2 ("U").
    if (magic != 42 && magic != 0x4F52 && magic != 0x5352 && magic != 0x55) return {};
    IfdWalk walk(reader, little);
    walk.run(numbers.u32(*header, 4));
    std::vector<Range> ranges = walk.unread();
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.from < b.from; });
    std::vector<Range> merged;
    for (const Range& range : ranges) {
        if (!merged.empty() && range.from <= merged.back().to) {
            merged.back().to = std::max(merged.back().to, range.to);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

}  // namespace

RawFileBytes readRawFileBytes(QIODevice& file, qint64 most) {
    RawFileBytes result;
    const qint64 size = std::min(file.size(), most);
    if (size <= 0) return result;
    // Zeroed by the system as its pages are first touched: the raw data never is.
    result.data.reset(static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(size), 1)));
    if (!result.data) return RawFileBytes{ErrorNumber::InvalidPicture, {}, 0};
    std::vector<Range> unread = rawData(file, size);
    unread.push_back({size, size});
    qint64 at = 0;
    for (const Range& skip : unread) {
        if (at < skip.from && !file.seek(at)) return RawFileBytes{ErrorNumber::DeviceIo, {}, 0};
        while (at < skip.from) {
            const qint64 read = file.read(reinterpret_cast<char*>(result.data.get()) + at,
                                          std::min(kBlock, skip.from - at));
            if (read < 0) return RawFileBytes{ErrorNumber::DeviceIo, {}, 0};
            if (read == 0) {
                // It ended before its size: what came is all there is.
                result.size = at;
                return result;
            }
            at += read;
        }
        at = std::max(at, skip.to);
    }
    result.size = size;
    return result;
}

}  // namespace zubrik
