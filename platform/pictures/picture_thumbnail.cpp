// SPDX-License-Identifier: MIT
// A file's EXIF thumbnail, read from its head alone.
#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

#include "core/raw_file_name.h"
#include "platform/pictures/exif_thumbnail.h"
#include "platform/pictures/picture_file.h"
#include "platform/pictures/real_picture_decoder.h"

namespace zubrik {

namespace {

// Where cameras put their EXIF, and with it the thumbnail: right after the start, within the
// 64 KB one segment can hold. A head read once more reaches past a segment or two ahead of it.
constexpr qint64 kHeadBytes = qint64{64} * 1024;
constexpr qint64 kLongestHead = 2 * kHeadBytes;

}  // namespace

Thumbnail RealPictureDecoder::loadThumbnail(const FileName& path, const DecodeSizeFor& sizeFor) {
    Thumbnail nothing{LoadedPicture{ErrorNumber::InvalidPicture, {}, {}}, {}};
    // A RAW file's previews lie far into it, found by its own reader.
    if (path.isEmpty() || hasRawExtension(path.bytes().toStdString())) return nothing;
    QFile file;
    if (const ErrorNumber error = openRegularFile(path, file); error != ErrorNumber::Success) {
        nothing.picture.error = error;
        return nothing;
    }
    // One read each: on a card every request waits its turn behind the decodes' reads.
    QByteArray head = file.read(kHeadBytes);
    ThumbnailFromHead found = thumbnailFromHead(head, sizeFor);
    if (found.wantsMore && head.size() == kHeadBytes) {
        head += file.read(kLongestHead - kHeadBytes);
        found = thumbnailFromHead(head, sizeFor);
    }
    // As readFacts tells them: the size and time of what was opened.
    struct stat info {};
    if (fstat(file.handle(), &info) == 0) {
        constexpr qint64 kNanosecondsPerMillisecond = 1'000'000;
        found.thumbnail.facts.fileBytes = qint64(info.st_size);
        found.thumbnail.facts.modified = QDateTime::fromMSecsSinceEpoch(
            qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / kNanosecondsPerMillisecond);
    }
    return found.thumbnail;
}

}  // namespace zubrik
