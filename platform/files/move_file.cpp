// SPDX-License-Identifier: MIT
// Moving a file: a rename where one is possible, otherwise a durable copy and then the delete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "platform/files/file_metadata.h"
#include "platform/files/never_replace.h"
#include "platform/files/real_file_system.h"
#include "platform/files/refused_name.h"
#include "platform/files/safe_copy.h"
#include "platform/files/transfer_check.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

// The source path names just what was copied: the same entry (a link, or the file itself)
// as before the copy, leading to the very file the copy read. Otherwise another file has
// taken its place, or the copy went over the source itself through a second mount.
bool sourceIsWhatWasCopied(const QByteArray& from, const struct stat& entryBefore,
                           const struct stat& copied) {
    struct stat entry {};
    struct stat file {};
    return lstat(from.constData(), &entry) == 0 && posix::sameInode(entry, entryBefore) &&
           stat(from.constData(), &file) == 0 && posix::sameInode(file, copied);
}

}  // namespace

ErrorNumber RealFileSystem::moveFile(const FileName& source, const FileName& target,
                                     ReplaceMode mode, ContentHash* written, CopyWatch* watch) {
    if (written != nullptr) *written = ContentHash{};
    const QByteArray from = posix::nativePath(source);
    const QByteArray to = posix::nativePath(target);
    const TransferCheck check = checkTransfer(from, to, mode);
    if (check.error != ErrorNumber::Success || check.sameFile) return check.error;
    struct stat sourceEntry {};  // the name itself, which a rename moves
    if (lstat(from.constData(), &sourceEntry) != 0) return posix::errorFromErrno(errno);
    removeLeftoversOnce(posix::folderOf(to));

    // A link renamed into another folder would point elsewhere, or nowhere, from there: what
    // arrives is the picture itself, and the link leaves the source folder.
    const bool isLink = S_ISLNK(sourceEntry.st_mode);
    if (!isLink && sourceEntry.st_dev == check.folder.st_dev) {
        const int error = posix::renameAs(from.constData(), to.constData(), mode);
        if (error == 0) {
            keepTimesAfterRename(AT_FDCWD, to.constData(), sourceEntry);
            return ErrorNumber::Success;
        }
        if (isRefusedName(from, to, error)) return ErrorNumber::NameRefused;
        // Two mounts of one file system share st_dev but refuse the rename.
        if (error != EXDEV) return posix::errorFromErrno(error);
    }

    // Held until the delete, so that a FUSE driver that numbers inodes as names are looked
    // up keeps this file's number for the check below.
    const posix::FileDescriptor held(open(from.constData(), O_PATH | O_CLOEXEC));
    // The copy reads its source once more before it takes its name, and hashes what it
    // wrote: the source goes right after, and must not go for a torn copy.
    CopiedFile copied;
    if (const ErrorNumber result = safeCopy(source, target, mode, Durability::Moved, &copied,
                                            copySteps(source, target, watch));
        result != ErrorNumber::Success) {
        return result;
    }
    if (written != nullptr) *written = copied.content;
    // The complete copy is on disk under its name; only now, and only if the source is still
    // the file that was copied, may it go.
    if (!sourceIsWhatWasCopied(from, sourceEntry, copied.source)) {
        return ErrorNumber::SourceNotDeleted;
    }
    if (deleteMovedSource(source) != 0) return ErrorNumber::SourceNotDeleted;
    return ErrorNumber::Success;
}

}  // namespace zubrik
