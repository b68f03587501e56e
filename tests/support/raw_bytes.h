// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/exif_bytes.h"

// Camera RAW files written by hand, with the previews a test puts in them: the TIFF-based
// kinds with IFDs, SubIFDs and blobs wherever a test wants them, and the two that are not
// TIFF (RAF and CR3). Without GoogleTest, so that the benchmarks and seed makers can use it.
namespace zubrik::test {

enum RawTag : std::uint16_t {
    kTagNewSubfileType = 0x00FE,
    kTagImageWidth = 0x0100,
    kTagImageLength = 0x0101,
    kTagBitsPerSample = 0x0102,
    kTagCompression = 0x0103,
    kTagPhotometric = 0x0106,
    kTagStripOffsets = 0x0111,
    kTagSamplesPerPixel = 0x0115,
    kTagRowsPerStrip = 0x0116,
    kTagStripByteCounts = 0x0117,
    kTagSubIfds = 0x014A,
    kTagJpegOffset = 0x0201,  // JPEGInterchangeFormat
    kTagJpegLength = 0x0202,  // JPEGInterchangeFormatLength
    kTagDngVersion = 0xC612,
};

constexpr std::uint16_t kTiffByte = 1;

// An entry whose value is the offset of blobs or IFDs of the file, resolved when it is written.
struct FileEntry {
    enum class Points { Nothing, Blobs, Ifds };
    TiffEntry entry;  // its value is used as it is when it points at nothing
    Points points = Points::Nothing;
    std::vector<int> indices;
};

struct FileIfd {
    std::vector<FileEntry> entries;  // written in ascending tag order
    int next = -1;                   // the IFD that follows in the chain; -1 for none
};

struct TiffFile {
    TiffOrder order = TiffOrder::Intel;
    // Written after the TIFF header, before IFD0 (a CR2's "CR" signature).
    QByteArray afterHeader;
    std::vector<FileIfd> ifds;  // ifds[0] is IFD0, pointed at by the header
    std::vector<QByteArray> blobs;
};

// Entries: a plain one, one giving the offset of a blob or IFD (several as an array of LONGs).
FileEntry plain(TiffEntry entry);
FileEntry blobOffset(std::uint16_t tag, int blob);
FileEntry ifdOffsets(std::uint16_t tag, std::vector<int> ifds);

// The file: header, then each IFD with the values that do not fit in its entries, then the
// blobs, each on an even offset.
QByteArray tiffFile(const TiffFile& file);

// A RAF: its header, the JPEG (which carries the shot's EXIF there) at the offset the header
// gives, then a TIFF block. The offset and length written are the JPEG's unless told.
QByteArray rafFile(const QByteArray& jpeg, const QByteArray& tiff,
                   std::optional<std::uint32_t> jpegOffset = std::nullopt,
                   std::optional<std::uint32_t> jpegLength = std::nullopt);

// A CR3: its file type box; a movie box holding Canon's box with IFD0 (a TIFF block) and the
// small thumbnail; Canon's preview box with the larger one. A length of the JPEG in its box
// is the JPEG's unless told; an empty thumbnail or preview is left out.
struct Cr3Parts {
    QByteArray ifd0;
    QByteArray thumbnail;
    QSize thumbnailSize;
    QByteArray preview;
    QSize previewSize;
    std::optional<std::uint32_t> previewLength;
};
QByteArray cr3File(const Cr3Parts& parts);

}  // namespace zubrik::test
