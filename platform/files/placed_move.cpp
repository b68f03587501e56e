// SPDX-License-Identifier: MIT
// A move in two halves, for files that go together: each is placed at its target while its
// source stands, and the sources go only once all of them are there; a group that cannot be
// placed whole takes back what it placed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>

#include "platform/files/never_replace.h"
#include "platform/files/real_file_system.h"
#include "platform/files/refused_name.h"
#include "platform/files/safe_copy.h"
#include "platform/files/transfer_check.h"
#include "platform/posix_support.h"

namespace zubrik {

// Held until the source goes, so that a FUSE driver that numbers inodes as names are looked
// up keeps the file's number for the checks.
struct MoveHold {
    explicit MoveHold(int fd) : held(fd) {}
    posix::FileDescriptor held;
};

namespace {

bool sameFileAs(const struct stat& info, const FileIdentity& identity) {
    return identity.exists && static_cast<std::uint64_t>(info.st_dev) == identity.device &&
           static_cast<std::uint64_t>(info.st_ino) == identity.inode;
}

// Where a second name cannot be made, a copy is made instead.
bool noSecondNames(int error) {
    return error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == EMLINK ||
           error == ENOSYS || error == EACCES;
}

// A second name of the file at `from` under `to`: never over a file there unless the mode
// says so, and then in one rename from a hidden name beside it. 0 or an errno value.
int linkAs(const QByteArray& from, const QByteArray& to, ReplaceMode mode) {
    if (mode == ReplaceMode::NeverReplace) {
        return linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) == 0 ? 0 : errno;
    }
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const QByteArray hidden = posix::folderOf(to) + "/.zubrik-link-" +
                              QByteArray::number(static_cast<qlonglong>(getpid())) + '-' +
                              QByteArray::number(static_cast<qlonglong>(now.tv_sec)) + '-' +
                              QByteArray::number(static_cast<qlonglong>(now.tv_nsec));
    if (linkat(AT_FDCWD, from.constData(), AT_FDCWD, hidden.constData(), 0) != 0) return errno;
    const int error = posix::renameAs(hidden.constData(), to.constData(), mode);
    if (error != 0) unlink(hidden.constData());
    return error;
}

}  // namespace

ErrorNumber RealFileSystem::placeForMove(const FileName& source, const FileName& target,
                                         ReplaceMode mode, PlacedMove* placed, CopyWatch* watch) {
    *placed = PlacedMove{};
    placed->source = source;
    placed->target = target;
    const QByteArray from = posix::nativePath(source);
    const QByteArray to = posix::nativePath(target);
    const TransferCheck check = checkTransfer(from, to, mode);
    if (check.error != ErrorNumber::Success) return check.error;
    if (check.sameFile) {
        placed->sameFile = true;
        return ErrorNumber::Success;
    }
    struct stat entry {};
    if (lstat(from.constData(), &entry) != 0) return posix::errorFromErrno(errno);
    removeLeftoversOnce(posix::folderOf(to));
    placed->sourceEntry = posix::identityOf(entry);

    // A link given a second name elsewhere would point elsewhere from there: the picture
    // itself is copied, as a move of one does.
    if (!S_ISLNK(entry.st_mode) && entry.st_dev == check.folder.st_dev) {
        const int error = linkAs(from, to, mode);
        struct stat there {};
        if (error == 0 && lstat(to.constData(), &there) == 0 && posix::sameInode(there, entry)) {
            placed->linked = true;
            placed->placed = posix::identityOf(there);
            placed->sourceFile = placed->sourceEntry;
            return ErrorNumber::Success;
        }
        if (error == 0) return ErrorNumber::FileChanged;  // never seen: the name is not ours
        if (error == EEXIST) return ErrorNumber::FileAlreadyExists;
        if (isRefusedName(from, to, error)) return ErrorNumber::NameRefused;
        if (!noSecondNames(error)) return posix::errorFromErrno(error);
    }

    auto hold = std::make_shared<MoveHold>(open(from.constData(), O_PATH | O_CLOEXEC));
    CopiedFile copied;
    if (const ErrorNumber result = safeCopy(source, target, mode, Durability::Moved, &copied,
                                            copySteps(source, target, watch));
        result != ErrorNumber::Success) {
        return result;
    }
    struct stat there {};
    if (lstat(to.constData(), &there) != 0) return posix::errorFromErrno(errno);
    placed->placed = posix::identityOf(there);
    placed->content = copied.content;
    placed->sourceFile = posix::identityOf(copied.source);
    placed->hold = std::move(hold);
    return ErrorNumber::Success;
}

ErrorNumber RealFileSystem::finishMove(const PlacedMove& placed) {
    if (placed.sameFile) return ErrorNumber::Success;
    const QByteArray from = posix::nativePath(placed.source);
    struct stat entry {};
    struct stat file {};
    // The source's name still stands for what was placed, and leads to the file placed.
    if (lstat(from.constData(), &entry) != 0 || !sameFileAs(entry, placed.sourceEntry) ||
        stat(from.constData(), &file) != 0 || !sameFileAs(file, placed.sourceFile)) {
        return ErrorNumber::SourceNotDeleted;
    }
    if (placed.linked) {
        // Its other name must still be the target's, or the file would have none left.
        struct stat there {};
        if (lstat(posix::nativePath(placed.target).constData(), &there) != 0 ||
            !posix::sameInode(there, entry)) {
            return ErrorNumber::SourceNotDeleted;
        }
    }
    if (deleteMovedSource(placed.source) != 0) return ErrorNumber::SourceNotDeleted;
    posix::syncFolder(posix::folderOf(from));
    return ErrorNumber::Success;
}

ErrorNumber RealFileSystem::takeBackMove(const PlacedMove& placed) {
    if (placed.sameFile || !placed.placed.exists) return ErrorNumber::Success;
    const QByteArray to = posix::nativePath(placed.target);
    struct stat there {};
    if (lstat(to.constData(), &there) != 0) return posix::fileErrorFromErrno(errno);
    // A copy is ours only as it was made; a second name only while the source holds the file.
    if (!sameFileAs(there, placed.placed) ||
        (!placed.linked && !(posix::identityOf(there) == placed.placed))) {
        return ErrorNumber::FileChanged;
    }
    if (placed.linked) {
        struct stat entry {};
        if (lstat(posix::nativePath(placed.source).constData(), &entry) != 0 ||
            !posix::sameInode(entry, there)) {
            return ErrorNumber::FileChanged;
        }
    }
    if (unlink(to.constData()) != 0) return posix::errorFromErrno(errno);
    return posix::errorFromErrno(posix::syncFolder(posix::folderOf(to)));
}

}  // namespace zubrik
