#include "platform/files/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix_support.h"

namespace zubrik {

namespace {

constexpr char kPrefix[] = ".zubrik-";
constexpr char kSuffix[] = ".tmp";
constexpr size_t kRandomPart = 6;  // what mkostemps puts in place of XXXXXX

bool isOurTemporaryName(const char* name) {
    const size_t prefix = sizeof kPrefix - 1;
    const size_t suffix = sizeof kSuffix - 1;
    if (std::strlen(name) != prefix + kRandomPart + suffix) return false;
    if (std::strncmp(name, kPrefix, prefix) != 0) return false;
    if (std::strcmp(name + prefix + kRandomPart, kSuffix) != 0) return false;
    for (size_t i = prefix; i < prefix + kRandomPart; ++i) {
        const char c = name[i];
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) return false;
    }
    return true;
}

}  // namespace

TemporaryFile::TemporaryFile(const QByteArray& folder) {
    // A clean-up in another process may take a file in the moment between its creation and
    // its lock; the file is then no longer ours, and another name is tried.
    for (int attempt = 0; attempt < 8; ++attempt) {
        error_ = create(folder);
        if (error_ != EAGAIN) return;
    }
}

int TemporaryFile::create(const QByteArray& folder) {
    path_ = folder;
    if (!path_.endsWith('/')) path_ += '/';
    path_ += kPrefix;
    path_ += "XXXXXX";
    path_ += kSuffix;
    // Created exclusively with mode 0600; the source's bits are set once it is complete.
    fd_ = mkostemps(path_.data(), sizeof kSuffix - 1, O_CLOEXEC);
    if (fd_ < 0) return errno;
    lockFd_ = open(path_.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // Where a file system has no locks a clean-up cannot take the lock either, and leaves
    // the file alone: the copy goes on unlocked.
    if (lockFd_ >= 0) {
        while (flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    struct stat written {};
    struct stat named {};
    if (fstat(fd_, &written) == 0 && lstat(path_.constData(), &named) == 0 &&
        posix::sameInode(written, named)) {
        return 0;
    }
    ::close(fd_);
    fd_ = -1;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    return EAGAIN;
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    // Every descriptor is closed before the unlink: a FUSE volume keeps a file removed while
    // open as a visible .fuse_hidden file. A clean-up that takes the unlocked file meanwhile
    // only removes what is being removed anyway.
    if (lockFd_ >= 0) ::close(lockFd_);
    if (!placed_ && error_ == 0) unlink(path_.constData());
}

int TemporaryFile::close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

bool removeLeftoverTemporaries(const QByteArray& folder) {
    DIR* dir = opendir(folder.constData());
    if (dir == nullptr) return false;
    std::vector<QByteArray> names;
    while (const dirent* entry = readdir(dir)) {
        if (isOurTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    const int dirFd = dirfd(dir);
    for (const QByteArray& name : names) {
        posix::FileDescriptor fd(openat(dirFd, name.constData(),
                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat locked {};
        if (!fd.isOpen() || fstat(fd.get(), &locked) != 0 || !S_ISREG(locked.st_mode)) continue;
        // A running copy holds its lock until its file is gone or placed.
        if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Closed before the unlink, so that a FUSE volume does not keep it as .fuse_hidden.
        fd.close();
        struct stat named {};
        if (fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            posix::sameInode(named, locked)) {
            unlinkat(dirFd, name.constData(), 0);
        }
    }
    closedir(dir);
    return true;
}

}  // namespace zubrik
