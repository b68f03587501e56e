// Moving a file: a rename where one is possible, otherwise a durable copy and then the delete.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "platform/posix_support.h"
#include "platform/real_platform.h"
#include "platform/safe_copy.h"

namespace zubrik {

ErrorNumber RealPlatform::moveFile(const QString& source, const QString& target, ReplaceMode mode) {
    const QByteArray from = posix::nativePath(source);
    const QByteArray to = posix::nativePath(target);
    if (from.isEmpty()) return ErrorNumber::FileNotFound;
    if (to.isEmpty()) return ErrorNumber::PathNotFound;

    struct stat sourceStat {};
    if (stat(from.constData(), &sourceStat) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ErrorNumber::FileNotFound
                                                   : posix::errorFromErrno(errno);
    }
    if (!S_ISREG(sourceStat.st_mode)) return ErrorNumber::PathFileAccess;
    struct stat sourceEntry {};  // the name itself, which a rename moves
    if (lstat(from.constData(), &sourceEntry) != 0) return posix::errorFromErrno(errno);

    const QByteArray folder = posix::folderOf(to);
    struct stat folderStat {};
    if (stat(folder.constData(), &folderStat) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ErrorNumber::PathNotFound
                                                   : posix::errorFromErrno(errno);
    }
    if (!S_ISDIR(folderStat.st_mode)) return ErrorNumber::PathNotFound;

    struct stat targetStat {};
    if (lstat(to.constData(), &targetStat) == 0) {
        struct stat followed {};
        if (stat(to.constData(), &followed) == 0) {
            if (posix::sameInode(followed, sourceStat)) return ErrorNumber::Success;
            if (S_ISDIR(followed.st_mode)) return ErrorNumber::PathFileAccess;
        }
        if (mode == ReplaceMode::NeverReplace) return ErrorNumber::FileAlreadyExists;
    } else if (errno != ENOENT) {
        return posix::errorFromErrno(errno);
    }

    if (sourceEntry.st_dev == folderStat.st_dev) {
        const int error = mode == ReplaceMode::Replace
                              ? (rename(from.constData(), to.constData()) == 0 ? 0 : errno)
                              : posix::renameNoReplace(from.constData(), to.constData());
        // Two mounts of one file system share st_dev but refuse the rename.
        if (error != EXDEV) return posix::errorFromErrno(error);
    }

    if (const ErrorNumber copied = safeCopy(source, target, mode, Durability::Durable);
        copied != ErrorNumber::Success) {
        return copied;
    }
    // The complete copy is on disk under its name; only now may the source go.
    if (unlink(from.constData()) != 0) return ErrorNumber::SourceNotDeleted;
    return ErrorNumber::Success;
}

}  // namespace zubrik
