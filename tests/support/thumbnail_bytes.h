// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

#include <cstdint>
#include <optional>

#include "tests/support/exif_bytes.h"

// JPEGs that carry a thumbnail in their EXIF, as cameras write them: IFD0 (with the
// orientation when given), then IFD1 pointing at the thumbnail's JPEG inside the block.
// Without GoogleTest, so that the benchmarks can use it too.
namespace zubrik::test {

// A plain JPEG of one colour.
QByteArray plainJpegOf(QSize size, QColor colour, int quality = 80);

struct ThumbnailExif {
    QByteArray thumbnail;  // the JPEG IFD1 points at
    std::optional<std::uint16_t> orientation;
    TiffOrder order = TiffOrder::Intel;
    // Where IFD1 says the thumbnail is and how long, instead of the truth.
    std::optional<std::uint32_t> offsetOverride;
    std::optional<std::uint32_t> lengthOverride;
};

// The TIFF block, and the JPEG with it as its EXIF.
QByteArray thumbnailTiff(const ThumbnailExif& exif);
QByteArray withThumbnail(const QByteArray& jpeg, const ThumbnailExif& exif);

}  // namespace zubrik::test
