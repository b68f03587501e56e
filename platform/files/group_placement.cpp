// SPDX-License-Identifier: MIT
// Files that arrive together or not at all: each is placed at its target while its source
// stands, named in a journal of its folder until the whole group is placed; only then do a
// move's sources go. A group that cannot be placed whole takes back what it placed, and the
// next run takes back what a run killed meanwhile left.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <optional>
#include <set>

#include "platform/files/journal.h"
#include "platform/files/never_replace.h"
#include "platform/files/real_file_system.h"
#include "platform/files/refused_name.h"
#include "platform/files/safe_copy.h"
#include "platform/files/transfer_check.h"
#include "platform/posix_support.h"

namespace zubrik {

struct GroupHold {
    // Held until the source goes, so that a FUSE driver that numbers inodes as names are
    // looked up keeps the file's number for the checks.
    std::optional<posix::FileDescriptor> source;
};

// One journal for the whole group: it goes in one step once all of it stands, so that a run
// killed at any moment leaves either a group to take back whole or one that stands whole.
struct GroupNote {
    explicit GroupNote(const QByteArray& folder) : journal(folder) {}
    Journal journal;
    bool named = false;  // it names a file already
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

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// Names `name` in the group's journal as `file` (its identity), before it takes that name.
int noteBefore(std::shared_ptr<GroupNote>& note, const QByteArray& folder, Pending kind,
               const QByteArray& name, const struct stat& file) {
    if (!note) note = std::make_shared<GroupNote>(folder);
    if (const int error = note->journal.error()) return error;
    const int error = note->named ? note->journal.noteAlso(kind, name, file)
                                  : note->journal.noteExisting(kind, name, file);
    if (error == 0) note->named = true;
    return error;
}

// A second name of the source's file under `to`, noted first; never over a file there unless
// the mode says so, and then in one rename from a hidden name beside it. 0 or an errno value.
int linkAs(const QByteArray& from, const QByteArray& to, ReplaceMode mode,
           const struct stat& source, std::shared_ptr<GroupNote>& note) {
    const QByteArray folder = posix::folderOf(to);
    if (const int error = noteBefore(note, folder, Pending::GroupLink, nameOf(to), source)) {
        return error;
    }
    if (mode == ReplaceMode::NeverReplace) {
        return linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) == 0 ? 0 : errno;
    }
    static std::atomic<unsigned> count{0};
    const QByteArray hidden =
        ".zubrik-" + note->journal.randomPart() + '-' + QByteArray::number(++count) + ".link";
    if (const int error = noteBefore(note, folder, Pending::GroupLink, hidden, source)) {
        return error;
    }
    const QByteArray hiddenPath = folder + '/' + hidden;
    if (linkat(AT_FDCWD, from.constData(), AT_FDCWD, hiddenPath.constData(), 0) != 0) return errno;
    const int error = posix::renameAs(hiddenPath.constData(), to.constData(), mode);
    if (error != 0) unlink(hiddenPath.constData());
    return error;
}

}  // namespace

ErrorNumber RealFileSystem::placeInGroup(const FileName& source, const FileName& target,
                                         ReplaceMode mode, bool move,
                                         std::shared_ptr<GroupNote>& note, PlacedFile* placed,
                                         CopyWatch* watch) {
    *placed = PlacedFile{};
    placed->source = source;
    placed->target = target;
    placed->move = move;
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
    auto hold = std::make_shared<GroupHold>();

    // A link given a second name elsewhere would point elsewhere from there: the picture
    // itself is copied, as a move of one file does.
    if (move && !S_ISLNK(entry.st_mode) && entry.st_dev == check.folder.st_dev) {
        const int error = linkAs(from, to, mode, entry, note);
        struct stat there {};
        if (error == 0 && lstat(to.constData(), &there) == 0 && posix::sameInode(there, entry)) {
            placed->linked = true;
            placed->placed = posix::identityOf(there);
            placed->sourceFile = placed->sourceEntry;
            placed->hold = std::move(hold);
            return ErrorNumber::Success;
        }
        if (error == 0) return ErrorNumber::FileChanged;  // the name is not the one made
        if (error == EEXIST) return ErrorNumber::FileAlreadyExists;
        if (isRefusedName(from, to, error)) return ErrorNumber::NameRefused;
        if (!noSecondNames(error)) return posix::errorFromErrno(error);
    }

    if (move) hold->source.emplace(open(from.constData(), O_PATH | O_CLOEXEC));
    const Durability durability = move ? Durability::Moved : Durability::Flushed;
    CopySteps steps = copySteps(source, target, watch);
    // The copy is named with its identity as its data is flushed, before it takes its name.
    const QByteArray folder = posix::folderOf(to);
    steps.syncData = [&, flush = steps.syncData](int fd) {
        struct stat copy {};
        if (fstat(fd, &copy) != 0) return errno;
        if (const int error = noteBefore(note, folder, Pending::GroupCopy, nameOf(to), copy)) {
            return error;
        }
        return flush(fd);
    };
    CopiedFile copied;
    if (const ErrorNumber result = safeCopy(source, target, mode, durability, &copied, steps);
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

ErrorNumber RealFileSystem::groupStands(std::shared_ptr<GroupNote>& note,
                                        const std::vector<PlacedFile>& placed) {
    note.reset();
    std::set<QByteArray> folders;
    bool moving = false;
    for (const PlacedFile& file : placed) {
        folders.insert(posix::folderOf(posix::nativePath(file.target)));
        moving = moving || file.move;
    }
    // Before a source goes, the journal that would take its file back must be gone for good.
    if (!moving) return ErrorNumber::Success;
    for (const QByteArray& folder : folders) {
        if (const int error = posix::syncFolder(folder)) return posix::errorFromErrno(error);
    }
    return ErrorNumber::Success;
}

ErrorNumber RealFileSystem::finishMove(const PlacedFile& placed) {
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

ErrorNumber RealFileSystem::takeBack(const PlacedFile& placed) {
    if (placed.sameFile || !placed.placed.exists) return ErrorNumber::Success;
    if (!placed.linked) return deleteIfUnchanged(placed.target, placed.placed, placed.content);
    const QByteArray to = posix::nativePath(placed.target);
    struct stat there {};
    struct stat entry {};
    if (lstat(to.constData(), &there) != 0) return posix::fileErrorFromErrno(errno);
    // A second name goes only while the source still holds the file.
    if (!sameFileAs(there, placed.placed) ||
        lstat(posix::nativePath(placed.source).constData(), &entry) != 0 ||
        !posix::sameInode(entry, there)) {
        return ErrorNumber::FileChanged;
    }
    if (unlink(to.constData()) != 0) return posix::errorFromErrno(errno);
    return posix::errorFromErrno(posix::syncFolder(posix::folderOf(to)));
}

}  // namespace zubrik
