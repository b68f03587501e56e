// SPDX-License-Identifier: MIT
// Small files of the user's written and read whole (a slot set), and new folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <random>

#include "platform/files/real_file_system.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

QByteArray temporaryName() {
    std::random_device random;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    QByteArray name = QByteArrayLiteral(".zubrik-save-");
    for (int i = 0; i < 12; ++i) name += "0123456789abcdef"[digit(random)];
    return name;
}

// What a failure to open a path's folder means for the path.
ErrorNumber folderErrorFromErrno(int error) {
    return error == ENOENT || error == ENOTDIR ? ErrorNumber::PathNotFound
                                               : posix::errorFromErrno(error);
}

}  // namespace

ErrorNumber RealFileSystem::writeWholeFile(const FileName& path, const QByteArray& bytes) {
    const QByteArray native = posix::nativePath(path);
    const QByteArray name = path.lastPart().bytes();
    if (native.isEmpty() || name.isEmpty() || name == "." || name == "..") {
        return ErrorNumber::BadFileName;
    }
    const QByteArray folderPath = posix::folderOf(native);
    posix::FileDescriptor folder(open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) return folderErrorFromErrno(errno);
    struct stat old {};
    const bool replacing = fstatat(folder.get(), name.constData(), &old, 0) == 0;
    if (replacing && S_ISDIR(old.st_mode)) return ErrorNumber::PathFileAccess;

    // Created exclusively; its bits are those of a new file (the umask's), or the replaced one's.
    QByteArray temporary;
    int fd = -1;
    int openError = EEXIST;
    for (int attempt = 0; attempt < 8 && openError == EEXIST; ++attempt) {
        temporary = temporaryName();
        fd = openat(folder.get(), temporary.constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        openError = fd < 0 ? errno : 0;
    }
    if (fd < 0) {
        return posix::writeErrorFromErrno(openError, folderPath,
                                          static_cast<std::uint64_t>(bytes.size()));
    }
    posix::FileDescriptor file(fd);
    const auto fail = [&](ErrorNumber error) {
        file.close();
        unlinkat(folder.get(), temporary.constData(), 0);
        return error;
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(file.get(), bytes.constData() + written,
                                static_cast<std::size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            return fail(posix::writeErrorFromErrno(
                error, folderPath, static_cast<std::uint64_t>(bytes.size() - written)));
        }
        written += n;
    }
    if (replacing && S_ISREG(old.st_mode)) fchmod(file.get(), old.st_mode & 07777);
    if (fsync(file.get()) != 0) return fail(posix::errorFromErrno(errno));
    if (const int error = file.close()) return fail(posix::errorFromErrno(error));
    if (renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0) {
        return fail(posix::errorFromErrno(errno));
    }
    // The file is whole under its name whatever this says; only a crash could lose the name.
    posix::syncHeldFolder(folder.get());
    return ErrorNumber::Success;
}

WholeFile RealFileSystem::readWholeFile(const FileName& path, qint64 limit) {
    // Not blocking: a FIFO under the name must not hold the reader.
    posix::FileDescriptor file(
        open(posix::nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) return {posix::fileErrorFromErrno(errno), {}};
    struct stat info {};
    if (fstat(file.get(), &info) != 0) return {posix::errorFromErrno(errno), {}};
    if (!S_ISREG(info.st_mode) || info.st_size > limit) return {ErrorNumber::PathFileAccess, {}};
    QByteArray bytes;
    char buffer[16384];
    while (true) {
        const ssize_t n = read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {posix::errorFromErrno(errno), {}};
        if (n == 0) break;
        bytes.append(buffer, n);
        // It grew while it was read.
        if (bytes.size() > limit) return {ErrorNumber::PathFileAccess, {}};
    }
    return {ErrorNumber::Success, bytes};
}

ErrorNumber RealFileSystem::makeFolder(const FileName& path) {
    const QByteArray native = posix::nativePath(path);
    if (native.isEmpty()) return ErrorNumber::BadFileName;
    if (mkdir(native.constData(), 0777) != 0) {
        if (errno == EEXIST) return ErrorNumber::FileAlreadyExists;
        return folderErrorFromErrno(errno);
    }
    posix::syncFolder(posix::folderOf(native));
    return ErrorNumber::Success;
}

}  // namespace zubrik
