// SPDX-License-Identifier: MIT
// A picture's facts from the file system, its header and its EXIF, without decoding it.
#include "platform/pictures/picture_facts.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/raw_file_name.h"
#include "platform/pictures/bmp_header.h"
#include "platform/pictures/exif_facts.h"
#include "platform/pictures/jpeg_exif_segment.h"
#include "platform/pictures/picture_file.h"
#include "platform/pictures/raw_preview.h"
#include "platform/pictures/real_picture_decoder.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

// BMP headers are read by our own reader, which knows kinds Qt's refuses; the rest by Qt's,
// which turns the size upright as the picture is shown.
std::optional<QSize> headerSize(QIODevice& device) {
    if (!device.seek(0)) return std::nullopt;
    BmpLayout layout;
    switch (readBmpHeader(device, layout)) {
        case BmpHeaderVerdict::Understood:
            return QSize(layout.width, layout.height);
        case BmpHeaderVerdict::Faulty:
            return std::nullopt;
        case BmpHeaderVerdict::NotHandled:
            break;
    }
    if (!device.seek(0)) return std::nullopt;
    QImageReader reader(&device);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    const bool sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    return sideways ? size.transposed() : size;
}

void readContent(QIODevice& device, PictureFacts& facts) {
    facts.pixelSize = headerSize(device);
    readExifFacts(jpegExifSegment(device), facts);
}

// A RAW file is shown as its largest embedded preview: that is its size as shown.
void readRawContent(QFile& file, PictureFacts& facts) {
    const RawFile read = readRawPreview(file, mostPixelsDecodedWhole());
    if (read.error != ErrorNumber::Success) return;
    const RawPreview& raw = read.preview;
    const std::optional<qint64> fileBytes = facts.fileBytes;
    const std::optional<QDateTime> modified = facts.modified;
    facts = raw.facts;
    facts.fileBytes = fileBytes;
    facts.modified = modified;
    if (!raw.jpeg.isEmpty()) {
        facts.pixelSize = raw.sideways ? raw.storedSize.transposed() : raw.storedSize;
    }
}

QDateTime modificationTime(const struct stat& info) {
    constexpr qint64 kNanosecondsPerMillisecond = 1'000'000;
    return QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 +
                                          info.st_mtim.tv_nsec / kNanosecondsPerMillisecond);
}

}  // namespace

PictureFacts readPictureFacts(const FileName& path) {
    PictureFacts facts;
    if (path.isEmpty()) return facts;
    const QByteArray& native = posix::nativePath(path);
    // Opened without waiting: a FIFO under a picture's name must not hold the worker.
    posix::FileDescriptor fd(
        open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    const bool known =
        fd.isOpen() ? fstat(fd.get(), &info) == 0 : stat(native.constData(), &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) return facts;
    // A file we may not read still has a size and a time.
    facts.fileBytes = qint64(info.st_size);
    facts.modified = modificationTime(info);
    if (!fd.isOpen()) return facts;
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return facts;
    if (hasRawExtension(native.toStdString())) {
        readRawContent(file, facts);
    } else {
        readContent(file, facts);
    }
    return facts;
}

PictureFacts readPictureFacts(const QByteArray& bytes) {
    PictureFacts facts;
    facts.fileBytes = bytes.size();
    QByteArray copy = bytes;  // QBuffer wants a non-const array; this shares the data
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly)) return facts;
    readContent(buffer, facts);
    return facts;
}

PictureFacts RealPictureDecoder::readFacts(const FileName& path) { return readPictureFacts(path); }

}  // namespace zubrik
