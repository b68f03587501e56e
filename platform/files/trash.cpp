// SPDX-License-Identifier: MIT
// The desktop's trash, laid out as the freedesktop.org Trash specification has it, so that a
// file manager can restore what is kept there too (trash_folder.h finds and opens it).
#include <QDateTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/files/journal.h"
#include "platform/files/never_replace.h"
#include "platform/files/real_file_system.h"
#include "platform/files/safe_copy.h"
#include "platform/files/trash_folder.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

// The n-th name tried for a file in the trash: "a.jpg", "a.2.jpg", "a.3.jpg" ..., its stem
// shortened where needed so that its record's name (".trashinfo" added) still fits.
QByteArray candidateName(const QByteArray& name, int n) {
    const qsizetype dot = name.lastIndexOf('.');
    QByteArray stem = dot > 0 ? name.left(dot) : name;
    const QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
    const QByteArray number = n == 1 ? QByteArray() : '.' + QByteArray::number(n);
    const qsizetype room =
        NAME_MAX - qsizetype(sizeof(".trashinfo") - 1) - number.size() - extension.size();
    if (stem.size() > room) {
        qsizetype cut = std::max<qsizetype>(room, 1);
        // Never inside a UTF-8 character.
        while (cut > 1 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.truncate(cut);
    }
    return stem + number + extension;
}

QByteArray trashInfo(const QByteArray& file, const OpenTrash& trash) {
    char resolved[PATH_MAX];
    QByteArray absolute = file;
    if (realpath(posix::folderOf(file).constData(), resolved) != nullptr) {
        const qsizetype slash = file.lastIndexOf('/');
        absolute = QByteArray(resolved) + '/' + (slash < 0 ? file : file.mid(slash + 1));
        if (absolute.startsWith("//")) absolute.remove(0, 1);
    }
    // On another volume the path is written from its top folder, so it still holds when the
    // volume is mounted elsewhere.
    QByteArray recorded = absolute;
    if (!trash.topFolder.isEmpty() && trash.topFolder != "/" &&
        absolute.startsWith(trash.topFolder + '/')) {
        recorded = absolute.mid(trash.topFolder.size() + 1);
    }
    const QByteArray when =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    return "[Trash Info]\nPath=" + recorded.toPercentEncoding("/") + "\nDeletionDate=" + when +
           "\n";
}

// Writes the record in the info folder, created exclusively, and tells the journal that noted
// it what it is: EEXIST when the name is taken. errno value or 0.
int writeInfo(int info, const QByteArray& name, const QByteArray& content, Journal& journal) {
    posix::FileDescriptor fd(
        openat(info, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isOpen()) return errno;
    struct stat made {};
    if (const int error = fstat(fd.get(), &made) == 0 ? journal.made(made) : errno) {
        fd.close();
        unlinkat(info, name.constData(), 0);
        return error;
    }
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = write(fd.get(), content.constData() + written,
                                static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            unlinkat(info, name.constData(), 0);
            return error;
        }
        written += n;
    }
    if (fsync(fd.get()) != 0 || fd.close() != 0) {
        const int error = errno;
        unlinkat(info, name.constData(), 0);
        return error;
    }
    return 0;
}

// Makes a name made or removed in the held folder survive a crash: errno value or 0.
int syncHeld(const HeldFolder& folder) {
    return fsync(folder.get()) == 0 || errno == EINVAL ? 0 : errno;
}

bool linksUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK ||
           error == EXDEV;
}

// Links the file into the trash, or copies it there on a volume without hard links.
ErrorNumber placeInTrash(const FileName& path, const QByteArray& file, const HeldFolder& files,
                         const QByteArray& name) {
    // Never following a link at the file: a replaced link is kept as the link it was.
    if (linkat(AT_FDCWD, file.constData(), files.get(), name.constData(), 0) == 0) {
        return ErrorNumber::Success;
    }
    if (!linksUnsupported(errno)) return posix::errorFromErrno(errno);
    // The copy goes in through the held folder's own name, which stays that folder whatever
    // has been put at its path since.
    const QByteArray through = "/proc/self/fd/" + QByteArray::number(files.get()) + '/' + name;
    return safeCopy(path, FileName::fromBytes(through), ReplaceMode::NeverReplace,
                    Durability::Durable);
}

// A journal in the record's folder naming it, for a record a kill may leave without its file.
// errno value or 0.
int noteRecord(Journal& journal, const QByteArray& infoName) {
    if (journal.error() != 0) return journal.error();
    return journal.note(Pending::TrashRecord, infoName);
}

// The same for a record of ours that is there already, about to be removed: named with what it
// is, so that the next run removes that record and no other.
void noteExistingRecord(Journal& journal, const QByteArray& infoPath) {
    struct stat record {};
    if (journal.error() != 0 || lstat(infoPath.constData(), &record) != 0) return;
    journal.noteExisting(Pending::TrashRecord, infoPath.mid(infoPath.lastIndexOf('/') + 1), record);
}

// Removes a record whose file has left the trash: left behind, it would show there as a file
// that is not there. One already gone is fine. errno value or 0.
int removeRecord(const FileName& infoPath) {
    if (unlink(posix::nativePath(infoPath).constData()) == 0 || errno == ENOENT) return 0;
    return errno;
}

// The mount a path is reached through; 0 where the system cannot tell.
std::uint64_t mountOf(const QByteArray& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.constData(), 0, STATX_MNT_ID, &info) != 0) return 0;
    return (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : 0;
}

// Whether the trash can take the file as a hard link, as far as can be told without making
// one: not on FAT or exFAT, not through FUSE (whose drivers often have none), and not from a
// mount other than the one the home trash is on (a bind mount of the same volume).
bool linksLikely(const QByteArray& folder, const QByteArray& trashFolder) {
    struct statfs volume {};
    if (statfs(folder.constData(), &volume) != 0) return false;
    constexpr unsigned long kFat = 0x4d44;
    constexpr unsigned long kExfat = 0x2011bab0;
    constexpr unsigned long kFuse = 0x65735546;
    const auto type = static_cast<unsigned long>(volume.f_type);
    if (type == kFat || type == kExfat || type == kFuse) return false;
    return mountOf(folder) == mountOf(trashFolder);
}

}  // namespace

void RealFileSystem::removeTrashLeftoversOnce(const OpenTrash& trash) {
    const QByteArray key = trash.root + "/info";
    {
        const std::lock_guard lock(mutex_);
        if (cleanedFolders_.count(key) != 0) return;
    }
    removeTrashLeftovers(trash.files.get(), trash.info.get());
    const std::lock_guard lock(mutex_);
    cleanedFolders_.insert(key);
}

TrashResult RealFileSystem::keepInTrash(const FileName& path) {
    TrashResult result;
    const auto failed = [&result](ErrorNumber error) {
        result.error = error;
        return result;
    };
    const QByteArray file = posix::nativePath(path);
    struct stat entry {};
    if (file.isEmpty() || lstat(file.constData(), &entry) != 0) {
        return failed(posix::errorFromErrno(file.isEmpty() ? ENOENT : errno));
    }
    // A FIFO or a device holds nothing to keep, and would hang a copy.
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
        return failed(ErrorNumber::PathFileAccess);
    }

    NewFolders folders;
    OpenTrash trash;
    if (const int error = openTrash(file, entry.st_dev, folders, trash)) {
        return failed(posix::errorFromErrno(error));
    }
    // What a kill left here: the files first, so that a record whose file never came is seen.
    removeTrashLeftoversOnce(trash);

    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray name = slash < 0 ? file : file.mid(slash + 1);
    const QByteArray record = trashInfo(file, trash);
    for (int n = 1; n < 10000; ++n) {
        const QByteArray keptName = candidateName(name, n);
        const QByteArray infoName = keptName + ".trashinfo";
        // In the info folder held open, through its descriptor: a link planted in its place
        // sends the journal nowhere else either.
        Journal journal(trash.info.get());
        if (const int noted = noteRecord(journal, infoName)) {
            return failed(posix::errorFromErrno(noted));
        }
        // The record is made first and exclusively: it reserves the name in the trash.
        const int infoError = writeInfo(trash.info.get(), infoName, record, journal);
        if (infoError == EEXIST) continue;
        if (infoError != 0) return failed(posix::errorFromErrno(infoError));
        struct stat taken {};
        if (fstatat(trash.files.get(), keptName.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            unlinkat(trash.info.get(), infoName.constData(), 0);
            continue;
        }
        const ErrorNumber placed = placeInTrash(path, file, trash.files, keptName);
        if (placed != ErrorNumber::Success) {
            unlinkat(trash.info.get(), infoName.constData(), 0);
            if (placed == ErrorNumber::FileAlreadyExists) continue;
            return failed(placed);
        }
        struct stat keptInfo {};
        if (fstatat(trash.files.get(), keptName.constData(), &keptInfo, AT_SYMLINK_NOFOLLOW) != 0 ||
            syncHeld(trash.files) != 0) {
            const ErrorNumber lost = posix::errorFromErrno(errno);
            unlinkat(trash.files.get(), keptName.constData(), 0);
            unlinkat(trash.info.get(), infoName.constData(), 0);
            return failed(lost);
        }
        result.trashed = TrashedFile{FileName::fromBytes(trash.root + "/files/" + keptName),
                                     FileName::fromBytes(trash.root + "/info/" + infoName),
                                     posix::identityOf(keptInfo), folders.keep()};
        return result;
    }
    return failed(ErrorNumber::FileAlreadyExists);
}

ErrorNumber RealFileSystem::restoreFromTrash(const TrashedFile& trashed, const FileName& path,
                                             ReplaceMode mode) {
    const QByteArray kept = posix::nativePath(trashed.path);
    const QByteArray to = posix::nativePath(path);
    struct stat info {};
    if (kept.isEmpty() || lstat(kept.constData(), &info) != 0) return ErrorNumber::FileNotFound;
    if (!(posix::identityOf(info) == trashed.kept)) return ErrorNumber::FileChanged;
    // Without it a kill after the rename leaves the record as a phantom.
    const QByteArray infoPath = posix::nativePath(trashed.infoPath);
    Journal journal(posix::folderOf(infoPath));
    noteExistingRecord(journal, infoPath);
    const int error = posix::renameAs(kept.constData(), to.constData(), mode);
    if (error == EXDEV) return restoreByCopy(trashed, path, mode);
    if (error != 0) return posix::errorFromErrno(error);
    const int record = removeRecord(trashed.infoPath);
    const int synced = posix::syncFolder(posix::folderOf(to));
    return posix::errorFromErrno(record != 0 ? record : synced);
}

// The trash and the file's folder are one volume seen through two mounts (a bind mount): no
// rename crosses them, so the kept file is copied back whole before it leaves the trash.
ErrorNumber RealFileSystem::restoreByCopy(const TrashedFile& trashed, const FileName& path,
                                          ReplaceMode mode) {
    const ErrorNumber copied = safeCopy(trashed.path, path, mode, Durability::Durable);
    if (copied != ErrorNumber::Success) return copied;
    const ErrorNumber removed = deleteIfUnchanged(trashed.path, trashed.kept);
    const int record = removeRecord(trashed.infoPath);
    return removed != ErrorNumber::Success ? removed : posix::errorFromErrno(record);
}

ErrorNumber RealFileSystem::forgetTrashed(const TrashedFile& trashed) {
    ErrorNumber removed = ErrorNumber::Success;
    int record = 0;
    {
        // Without it a kill between the two removals leaves the record as a phantom; it goes
        // before the folders, which go only when empty.
        const QByteArray infoPath = posix::nativePath(trashed.infoPath);
        Journal journal(posix::folderOf(infoPath));
        noteExistingRecord(journal, infoPath);
        removed = deleteIfUnchanged(trashed.path, trashed.kept);
        // A file still there keeps its record: the record describes what the trash holds.
        if (removed != ErrorNumber::Success && exists(trashed.path)) return removed;
        record = removeRecord(trashed.infoPath);
    }
    // Only folders still empty go: another file may have been kept there since.
    std::for_each(trashed.newFolders.rbegin(), trashed.newFolders.rend(),
                  [](const FileName& made) { rmdir(made.data()); });
    return removed != ErrorNumber::Success ? removed : posix::errorFromErrno(record);
}

TrashCheck RealFileSystem::canKeepInTrash(const FileName& path) {
    const QByteArray file = posix::nativePath(path);
    struct stat entry {};
    // Nothing there: nothing will be replaced.
    if (file.isEmpty() || lstat(file.constData(), &entry) != 0) return TrashCheck::Keeps;
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) return TrashCheck::NoTrash;
    QByteArray trashFolder;
    if (!trashUsable(file, entry.st_dev, trashFolder)) return TrashCheck::NoTrash;
    const QByteArray folder = posix::folderOf(file);
    struct statvfs room {};
    // A volume that tells no size (fusefat) cannot be judged.
    if (statvfs(folder.constData(), &room) != 0 || room.f_blocks == 0) return TrashCheck::Keeps;
    // The record takes a block and a file; a copy where no link can be made takes the file's
    // size as well.
    std::uint64_t needed = room.f_frsize;
    if (!linksLikely(folder, trashFolder)) needed += static_cast<std::uint64_t>(entry.st_size);
    const std::uint64_t blocks = geteuid() == 0 ? room.f_bfree : room.f_bavail;
    const bool noFileLeft = room.f_files != 0 && room.f_favail == 0;
    return blocks * room.f_frsize >= needed && !noFileLeft ? TrashCheck::Keeps : TrashCheck::NoRoom;
}

}  // namespace zubrik
