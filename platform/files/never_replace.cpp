// SPDX-License-Identifier: MIT
#include "platform/files/never_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "platform/files/journal.h"
#include "platform/posix_support.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace zubrik::posix {

namespace {

// The claim is ours while the name still names the empty file we made.
bool stillOurClaim(int folder, const char* name, const struct stat& claim) {
    struct stat now {};
    return fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(now, claim) &&
           S_ISREG(now.st_mode) && now.st_size == 0;
}

int renameOverClaim(int fromFolder, const char* from, int folder, const char* to) {
    // Noted before it is made: a claim a kill leaves before the rename is the next run's to
    // remove, also when the kill came before it was dated.
    Journal journal(folder);
    if (journal.error() != 0) return journal.error();
    if (const int error = journal.note(Pending::Claim, to)) return error;
    FileDescriptor fd(
        openat(folder, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isOpen()) return errno;
    struct stat made {};
    if (const int error = fstat(fd.get(), &made) == 0 ? journal.made(made) : errno) {
        // Unnamed in its journal, it would be nobody's to remove after a kill.
        fd.close();
        if (stillOurClaim(folder, to, made)) unlinkat(folder, to, 0);
        return error;
    }
    const struct timespec times[2] = {{kClaimTime, 0}, {kClaimTime, 0}};
    futimens(fd.get(), times);  // a mark for whoever finds it; the name is held without it
    // FUSE drivers that number inodes as names are looked up may renumber a file nobody
    // holds; an O_PATH descriptor holds it without being an open file to the driver, which
    // would otherwise hide rather than remove the file the rename replaces.
    const FileDescriptor held(openat(folder, to, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat claim {};
    const int statError = fstat(fd.get(), &claim) == 0 ? 0 : errno;
    const int closeError = fd.close();
    if (statError != 0 || closeError != 0) {
        const int error = statError != 0 ? statError : closeError;
        if (statError == 0 && stillOurClaim(folder, to, claim)) unlinkat(folder, to, 0);
        return error;
    }
    // Whoever replaced the claim in the meantime owns the name now.
    if (!stillOurClaim(folder, to, claim)) return EEXIST;
    if (renameat(fromFolder, from, folder, to) != 0) {
        const int error = errno;
        if (stillOurClaim(folder, to, claim)) unlinkat(folder, to, 0);
        return error;
    }
    return 0;
}

// The folder of a path, held for the steps that follow, and the name in it.
struct HeldTarget {
    explicit HeldTarget(const QByteArray& target)
        : folder(open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          name(target.mid(target.lastIndexOf('/') + 1)) {}
    FileDescriptor folder;
    QByteArray name;
};

}  // namespace

int renameNoReplaceAt(int fromFolder, const char* from, int folder, const char* to) {
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, fromFolder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // Without RENAME_NOREPLACE a link refuses a taken name just as well.
    if (linkat(fromFolder, from, folder, to, 0) == 0) {
        if (unlinkat(fromFolder, from, 0) == 0) return 0;
        const int error = errno;
        unlinkat(folder, to, 0);  // undo, so that the caller's clean-up leaves nothing behind
        return error;
    }
    if (errno == EEXIST) return EEXIST;
    // FAT and exFAT through FUSE have no links either. Whatever else stopped the link, the
    // claim meets it again and reports it.
    return renameOverClaim(fromFolder, from, folder, to);
}

int renameAsAt(int fromFolder, const char* from, int folder, const char* to, ReplaceMode mode) {
    if (mode == ReplaceMode::NeverReplace) return renameNoReplaceAt(fromFolder, from, folder, to);
    return renameat(fromFolder, from, folder, to) == 0 ? 0 : errno;
}

int renameNoReplace(const char* from, const char* to) {
    const HeldTarget target{QByteArray(to)};
    if (!target.folder.isOpen()) return errno;
    return renameNoReplaceAt(AT_FDCWD, from, target.folder.get(), target.name.constData());
}

int renameAs(const char* from, const char* to, ReplaceMode mode) {
    if (mode == ReplaceMode::NeverReplace) return renameNoReplace(from, to);
    return rename(from, to) == 0 ? 0 : errno;
}

}  // namespace zubrik::posix
