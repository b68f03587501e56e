// Moving a file: a rename where one is possible, otherwise a durable copy and then the delete.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "platform/posix_support.h"
#include "platform/real_platform.h"
#include "platform/safe_copy.h"
#include "platform/transfer_check.h"

namespace zubrik {

ErrorNumber RealPlatform::moveFile(const QString& source, const QString& target, ReplaceMode mode) {
    const QByteArray from = posix::nativePath(source);
    const QByteArray to = posix::nativePath(target);
    const TransferCheck check = checkTransfer(from, to, mode);
    if (check.error != ErrorNumber::Success || check.sameFile) return check.error;
    struct stat sourceEntry {};  // the name itself, which a rename moves
    if (lstat(from.constData(), &sourceEntry) != 0) return posix::errorFromErrno(errno);

    // A link renamed into another folder would point elsewhere, or nowhere, from there: what
    // arrives is the picture itself, and the link leaves the source folder.
    const bool isLink = S_ISLNK(sourceEntry.st_mode);
    if (!isLink && sourceEntry.st_dev == check.folder.st_dev) {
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
