// SPDX-License-Identifier: MIT
#include "tests/support/raw_bytes.h"

#include <algorithm>

namespace zubrik::test {

namespace {

QByteArray bigEndian32(std::uint32_t value) {
    QByteArray out;
    putTiff32(out, value, TiffOrder::Motorola);
    return out;
}

std::uint32_t padded(std::uint32_t size) { return size + size % 2; }

// The entry's value bytes, offsets resolved.
QByteArray valueOf(const FileEntry& entry, const std::vector<std::uint32_t>& blobAt,
                   const std::vector<std::uint32_t>& ifdAt, TiffOrder order) {
    if (entry.points == FileEntry::Points::Nothing) return entry.entry.value;
    QByteArray value;
    for (const int index : entry.indices) {
        const auto& at = entry.points == FileEntry::Points::Blobs ? blobAt : ifdAt;
        putTiff32(value, at.at(std::size_t(index)), order);
    }
    return value;
}

std::uint32_t valueSize(const FileEntry& entry) {
    return entry.points == FileEntry::Points::Nothing ? std::uint32_t(entry.entry.value.size())
                                                      : 4 * std::uint32_t(entry.indices.size());
}

std::uint32_t ifdSize(const FileIfd& ifd) {
    std::uint32_t size = 2 + 12 * std::uint32_t(ifd.entries.size()) + 4;
    for (const FileEntry& entry : ifd.entries) {
        if (valueSize(entry) > 4) size += padded(valueSize(entry));
    }
    return size;
}

QByteArray box(const char* type, const QByteArray& payload) {
    return bigEndian32(std::uint32_t(8 + payload.size())) + QByteArray(type, 4) + payload;
}

QByteArray big16(int value) {
    QByteArray out;
    putTiff16(out, std::uint32_t(value), TiffOrder::Motorola);
    return out;
}

}  // namespace

FileEntry plain(TiffEntry entry) {
    return FileEntry{std::move(entry), FileEntry::Points::Nothing, {}};
}

FileEntry blobOffset(std::uint16_t tag, int blob) {
    return FileEntry{TiffEntry{tag, kTiffLong, 1, {}, {}}, FileEntry::Points::Blobs, {blob}};
}

FileEntry ifdOffsets(std::uint16_t tag, std::vector<int> ifds) {
    const auto count = std::uint32_t(ifds.size());
    return FileEntry{TiffEntry{tag, kTiffLong, count, {}, {}}, FileEntry::Points::Ifds,
                     std::move(ifds)};
}

QByteArray tiffFile(const TiffFile& file) {
    const TiffOrder order = file.order;
    const std::uint32_t firstIfd = 8 + padded(std::uint32_t(file.afterHeader.size()));
    std::vector<std::uint32_t> ifdAt;
    std::uint32_t at = firstIfd;
    for (const FileIfd& ifd : file.ifds) {
        ifdAt.push_back(at);
        at += ifdSize(ifd);
    }
    std::vector<std::uint32_t> blobAt;
    for (const QByteArray& blob : file.blobs) {
        blobAt.push_back(at);
        at += padded(std::uint32_t(blob.size()));
    }

    QByteArray out = order == TiffOrder::Intel ? QByteArray("II") : QByteArray("MM");
    putTiff16(out, 42, order);
    putTiff32(out, firstIfd, order);
    out += file.afterHeader;
    if (out.size() % 2 != 0) out.append('\0');
    for (std::size_t i = 0; i < file.ifds.size(); ++i) {
        std::vector<FileEntry> entries = file.ifds[i].entries;
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.entry.tag < b.entry.tag; });
        const std::uint32_t dataAt = ifdAt[i] + 2 + 12 * std::uint32_t(entries.size()) + 4;
        QByteArray data;
        putTiff16(out, std::uint32_t(entries.size()), order);
        for (const FileEntry& entry : entries) {
            const QByteArray value = valueOf(entry, blobAt, ifdAt, order);
            putTiff16(out, entry.entry.tag, order);
            putTiff16(out, entry.entry.type, order);
            putTiff32(out, entry.entry.count, order);
            if (value.size() <= 4) {
                out.append(value.leftJustified(4, '\0', true));
            } else {
                putTiff32(out, dataAt + std::uint32_t(data.size()), order);
                data.append(value);
                if (data.size() % 2 != 0) data.append('\0');
            }
        }
        const int next = file.ifds[i].next;
        putTiff32(out, next >= 0 ? ifdAt.at(std::size_t(next)) : 0, order);
        out += data;
    }
    for (const QByteArray& blob : file.blobs) {
        out += blob;
        if (blob.size() % 2 != 0) out.append('\0');
    }
    return out;
}

QByteArray rafFile(const QByteArray& jpeg, const QByteArray& tiff,
                   std::optional<std::uint32_t> jpegOffset,
                   std::optional<std::uint32_t> jpegLength) {
    constexpr int kHeaderSize = 160;
    QByteArray header(kHeaderSize, '\0');
    header.replace(0, 28, "FUJIFILMCCD-RAW 0201FF129502");
    header.replace(28, 4, "X-T3");
    header.replace(60, 4, "0100");
    const auto jpegAt = std::uint32_t(kHeaderSize);
    const auto tiffAt = std::uint32_t(kHeaderSize + jpeg.size());
    header.replace(84, 4, bigEndian32(jpegOffset.value_or(jpegAt)));
    header.replace(88, 4, bigEndian32(jpegLength.value_or(std::uint32_t(jpeg.size()))));
    header.replace(100, 4, bigEndian32(tiffAt));
    header.replace(104, 4, bigEndian32(std::uint32_t(tiff.size())));
    return header + jpeg + tiff;
}

QByteArray cr3File(const Cr3Parts& parts) {
    static const QByteArray kCanonBox = QByteArray::fromHex("85c0b687820f11e08111f4ce462b6a48");
    static const QByteArray kPreviewBox = QByteArray::fromHex("eaf42b5e1c984b88b9fbb7dc406e4d16");
    const QByteArray fileType = box("ftyp", QByteArray("crx \0\0\0\x01"
                                                       "crx isom",
                                                       16));
    QByteArray canon = kCanonBox + box("CMT1", parts.ifd0);
    if (!parts.thumbnail.isEmpty()) {
        // Version and flags, width, height, the JPEG's length, four bytes unknown, the JPEG.
        canon += box("THMB", QByteArray(4, '\0') + big16(parts.thumbnailSize.width()) +
                                 big16(parts.thumbnailSize.height()) +
                                 bigEndian32(std::uint32_t(parts.thumbnail.size())) +
                                 QByteArray(4, '\0') + parts.thumbnail);
    }
    QByteArray out = fileType + box("moov", box("uuid", canon));
    if (!parts.preview.isEmpty()) {
        // Eight bytes unknown, then a box of version and flags, two bytes unknown, width,
        // height, two bytes unknown, the JPEG's length, the JPEG.
        const QByteArray preview =
            box("PRVW",
                QByteArray(4, '\0') + big16(1) + big16(parts.previewSize.width()) +
                    big16(parts.previewSize.height()) + big16(1) +
                    bigEndian32(parts.previewLength.value_or(std::uint32_t(parts.preview.size()))) +
                    parts.preview);
        out += box("uuid", kPreviewBox + QByteArray(8, '\0') + preview);
    }
    return out + box("mdat", QByteArray(64, '\x55'));
}

}  // namespace zubrik::test
