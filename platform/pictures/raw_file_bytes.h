// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>

#include <cstdlib>
#include <memory>

#include "platform/error_number.h"

namespace zubrik {

// The most bytes of a RAW file held to find its previews. The largest files of these formats
// (100-megapixel sensors, uncompressed) stay under it; of a larger or hostile one only its
// start is held, where the cameras put their previews.
constexpr qint64 kMostRawFileBytes = qint64{256} * 1024 * 1024;

// A RAW file's bytes in memory, as far as its previews and facts need them.
struct RawFileBytes {
    struct Free {
        void operator()(unsigned char* bytes) const { std::free(bytes); }
    };
    ErrorNumber error = ErrorNumber::Success;
    std::unique_ptr<unsigned char[], Free> data;
    qint64 size = 0;  // the file's, at most kMostRawFileBytes; less where it ended before
};

// Reads the file with ordinary reads, never through a mapping: a mapped page that cannot be
// read (a card pulled, a bad sector) would end the process. A read that fails is DeviceIo.
// The raw data of a TIFF-based file (CR2, NEF, ARW, DNG, ORF, RW2, PEF, SRW), the large strips
// or tiles of an IFD that begin with no JPEG a decoder here can show, is left unread: its place
// holds zeros, which costs no memory until touched, and nothing looks at it. A card thus gives
// the preview after reading a few megabytes of a file of tens.
RawFileBytes readRawFileBytes(QIODevice& file, qint64 most = kMostRawFileBytes);

}  // namespace zubrik
