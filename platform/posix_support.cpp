// SPDX-License-Identifier: MIT
#include "platform/posix_support.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>

namespace zubrik::posix {

// Turns errno values into the program's error numbers and supplies the small path, descriptor and
// folder-sync helpers around them. The two narrower mappings settle their special cases first and
// hand the rest to errorFromErrno, where an unlisted errno still comes out as a failure,
// PathFileAccess. close and syncFolder return raw errno values instead, so mapping those is left
// to the caller.
ErrorNumber errorFromErrno(int error) {
    switch (error) {
        case 0:
            return ErrorNumber::Success;
        case ENOENT:
            return ErrorNumber::FileNotFound;
        case ENOTDIR:
            return ErrorNumber::PathNotFound;
        case EEXIST:
        case ENOTEMPTY:
            return ErrorNumber::FileAlreadyExists;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ErrorNumber::DiskFull;
        case EIO:
            return ErrorNumber::DeviceIo;
        case ECANCELED:
            return ErrorNumber::Cancelled;
        case ENAMETOOLONG:
        case EILSEQ:
            return ErrorNumber::BadFileName;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return ErrorNumber::PermissionDenied;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
        case EMEDIUMTYPE:
        case ESTALE:
            return ErrorNumber::DiskNotReady;
        default:
            return ErrorNumber::PathFileAccess;
    }
}

ErrorNumber fileErrorFromErrno(int error) {
    return error == ENOENT || error == ENOTDIR ? ErrorNumber::FileNotFound : errorFromErrno(error);
}

ErrorNumber writeErrorFromErrno(int error, const QByteArray& folder, std::uint64_t bytesLeft) {
    if (error == EPERM || error == EACCES) {
        struct statvfs volume {};
        if (statvfs(folder.constData(), &volume) == 0) {
            const std::uint64_t room =
                static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
            // With 10 free blocks of 4096 bytes, room is 40960: 50000 bytes left means DiskFull,
            // 30000 stays PermissionDenied. The zero test also catches a full volume when
            // bytesLeft is 0.
            if (volume.f_bavail == 0 || room < bytesLeft) return ErrorNumber::DiskFull;
        }
    }
    return errorFromErrno(error);
}

QByteArray folderOf(const QByteArray& path) {
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;  // "a/b/" names b
    // Searching from end - 1 skips trailing slashes: "/a/b/" gives "/a".
    const qsizetype slash = path.lastIndexOf('/', end - 1);
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return path.left(slash);
}

FileDescriptor::~FileDescriptor() { close(); }

int FileDescriptor::close() {
    if (fd_ < 0) return 0;
    // Linux releases the descriptor even when close fails, so it is never retried.
    const int result = ::close(fd_);
    // Cleared so that the destructor, or a second call, does not close a number that may have been
    // reused.
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

int syncFolder(const QByteArray& folder) {
    FileDescriptor fd(open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen()) return errno;
    if (const int error = syncHeldFolder(fd.get())) return error;
    return fd.close();
}

int syncHeldFolder(int folder) { return fsync(folder) == 0 || errno == EINVAL ? 0 : errno; }

}  // namespace zubrik::posix
