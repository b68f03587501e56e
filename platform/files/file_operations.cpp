// SPDX-License-Identifier: MIT
// Existence, attributes, deletion and identity of single files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/files/content_hash.h"
#include "platform/files/real_file_system.h"
#include "platform/posix_support.h"

namespace zubrik {

bool RealFileSystem::exists(const FileName& path) {
    // lstat: a dangling link is a name that is taken, too.
    struct stat info {};
    return !path.isEmpty() && lstat(posix::nativePath(path).constData(), &info) == 0;
}

ErrorNumber RealFileSystem::clearAttributes(const FileName& path) {
    const std::lock_guard lock(mutex_);
    cleared_.reset();  // only the last clear is ever put back
    const QByteArray native = posix::nativePath(path);
    struct stat info {};
    if (native.isEmpty()) return ErrorNumber::FileNotFound;
    if (stat(native.constData(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return posix::errorFromErrno(errno);
        // Nothing there is the usual case for a new name; a folder that has gone is not.
        struct stat folder {};
        const bool folderThere =
            stat(posix::folderOf(native).constData(), &folder) == 0 && S_ISDIR(folder.st_mode);
        return folderThere ? ErrorNumber::FileNotFound : ErrorNumber::PathNotFound;
    }
    // A link is replaced as a name; the file it leads to, perhaps far outside the
    // destination, is none of the transfer's business.
    if (lstat(native.constData(), &info) != 0) return posix::errorFromErrno(errno);
    if (!S_ISREG(info.st_mode)) return ErrorNumber::Success;
    // Already plain: no chmod, which would fail for a writable file someone else owns.
    if (info.st_mode & S_IWUSR) return ErrorNumber::Success;
    // No following even if a link has taken the name since the lstat.
    if (fchmodat(AT_FDCWD, native.constData(), (info.st_mode & 07777) | S_IWUSR,
                 AT_SYMLINK_NOFOLLOW) != 0) {
        return posix::errorFromErrno(errno);
    }
    cleared_ = ClearedFile{native, info.st_dev, info.st_ino, info.st_mode & 07777};
    return ErrorNumber::Success;
}

ErrorNumber RealFileSystem::restoreAttributes(const FileName& path) {
    const QByteArray native = posix::nativePath(path);
    const std::lock_guard lock(mutex_);
    if (!cleared_) return ErrorNumber::Success;
    const ClearedFile cleared = *cleared_;
    // The file is known by its inode, not its name: a file replaced since lives on only under
    // its other name in the trash, and gets its bits back there.
    struct stat info {};
    const bool isCleared = lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
                           info.st_dev == cleared.device && info.st_ino == cleared.inode;
    if (!isCleared) {
        // Gone or replaced: the new file keeps its own bits.
        if (native == cleared.path) cleared_.reset();
        return ErrorNumber::Success;
    }
    cleared_.reset();
    if ((info.st_mode & 07777) == cleared.bits) return ErrorNumber::Success;
    if (fchmodat(AT_FDCWD, native.constData(), cleared.bits, AT_SYMLINK_NOFOLLOW) != 0) {
        return posix::errorFromErrno(errno);
    }
    return ErrorNumber::Success;
}

ErrorNumber RealFileSystem::deleteFile(const FileName& path) {
    const QByteArray native = posix::nativePath(path);
    struct stat info {};
    if (native.isEmpty()) return ErrorNumber::FileNotFound;
    if (lstat(native.constData(), &info) != 0) return posix::fileErrorFromErrno(errno);
    if (S_ISDIR(info.st_mode)) return ErrorNumber::PathFileAccess;
    if (unlink(native.constData()) != 0) return posix::fileErrorFromErrno(errno);
    return ErrorNumber::Success;
}

bool RealFileSystem::isSameFile(const FileName& first, const FileName& second) {
    struct stat a {};
    struct stat b {};
    if (first.isEmpty() || second.isEmpty()) return false;
    return stat(posix::nativePath(first).constData(), &a) == 0 &&
           stat(posix::nativePath(second).constData(), &b) == 0 && posix::sameInode(a, b);
}

FileIdentity RealFileSystem::identify(const FileName& path) {
    struct stat info {};
    if (path.isEmpty() || lstat(posix::nativePath(path).constData(), &info) != 0) return {};
    return posix::identityOf(info);
}

namespace {

// The hash of the very file lstat found, never of whatever a link or FIFO put there since
// (ESTALE then); 0 or an errno value.
int hashFound(const QByteArray& native, const struct stat& found, ContentHash& hash) {
    const posix::FileDescriptor fd(
        open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen()) return errno;
    struct stat opened {};
    if (fstat(fd.get(), &opened) != 0) return errno;
    if (!posix::sameInode(opened, found)) return ESTALE;
    return hashOpenFile(fd.get(), hash);
}

}  // namespace

ContentHash RealFileSystem::contentHash(const FileName& path) {
    const QByteArray native = posix::nativePath(path);
    struct stat info {};
    if (native.isEmpty() || lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    ContentHash hash;
    if (hashFound(native, info, hash) != 0) return {};
    return hash;
}

ErrorNumber RealFileSystem::deleteIfUnchanged(const FileName& path, const FileIdentity& expected,
                                              const ContentHash& content) {
    const QByteArray native = posix::nativePath(path);
    struct stat info {};
    if (native.isEmpty()) return ErrorNumber::FileNotFound;
    if (lstat(native.constData(), &info) != 0) return posix::fileErrorFromErrno(errno);
    if (!(posix::identityOf(info) == expected)) return ErrorNumber::FileChanged;
    // An edit in place can leave size and time as they were; the bytes tell.
    if (content.known) {
        ContentHash now;
        const int error = hashFound(native, info, now);
        if (error == ESTALE || error == ELOOP || (error == 0 && !(now == content))) {
            return ErrorNumber::FileChanged;
        }
        if (error != 0) return posix::errorFromErrno(error);
    }
    if (unlink(native.constData()) != 0) return posix::errorFromErrno(errno);
    return posix::errorFromErrno(posix::syncFolder(posix::folderOf(native)));
}

}  // namespace zubrik
