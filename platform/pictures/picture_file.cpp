// SPDX-License-Identifier: MIT
#include "platform/pictures/picture_file.h"

#include <QImageReader>
#include <QTransform>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/posix_support.h"

namespace zubrik {

qint64 mostPixelsDecodedWhole() {
    return qint64(QImageReader::allocationLimit()) * 1024 * 1024 / 4;
}

// Mirror and flip act on the stored axes, so both must come before the quarter turn, which swaps
// those axes; storedRect undoes the three steps in reverse. With both flags set the picture is
// turned by 180 degrees.
QImage upright(const QImage& image, QImageIOHandler::Transformations transformation) {
    QImage out = image;
    if (transformation.testFlag(QImageIOHandler::TransformationMirror)) {
        out = out.mirrored(true, false);
    }
    if (transformation.testFlag(QImageIOHandler::TransformationFlip)) {
        out = out.mirrored(false, true);
    }
    // Clockwise: a stored 6000 x 4000 picture comes out 4000 x 6000.
    if (turnsSideways(transformation)) out = out.transformed(QTransform().rotate(90));
    return out;
}

ErrorNumber openRegularFile(const FileName& path, QFile& file) {
    const QByteArray native = posix::nativePath(path);
    struct stat info {};
    // Looked at before opening, since merely opening a device can have effects. Links are
    // followed, so one to a regular file passes.
    if (stat(native.constData(), &info) != 0) return posix::fileErrorFromErrno(errno);
    if (!S_ISREG(info.st_mode)) return ErrorNumber::PathFileAccess;
    // O_NONBLOCK keeps a FIFO swapped in after the stat from blocking the open until a writer
    // comes.
    const int fd = open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return posix::fileErrorFromErrno(errno);
    // Checked again on what was opened: the name may have changed hands since the stat.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return ErrorNumber::PathFileAccess;
    }
    // On success the QFile owns the descriptor and closes it; until then each failing path must
    // close it here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return ErrorNumber::PathFileAccess;
    }
    return ErrorNumber::Success;
}

}  // namespace zubrik
