#include "platform/files/safe_copy.h"
#include "platform/files/transfer_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <memory>

#include "platform/files/file_metadata.h"
#include "platform/files/never_replace.h"
#include "platform/files/real_file_system.h"
#include "platform/files/refused_name.h"
#include "platform/files/temporary_file.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

using posix::FileDescriptor;

// Large enough that a picture takes a handful of system calls.
constexpr size_t kBufferSize = 1 << 20;

// Writes all of it, going on after a short count; 0 or an errno value.
int writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return ENOSPC;  // a full device may report no progress at all
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int copyWithReadWrite(int from, int to, off_t& copied) {
    const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    for (;;) {
        const ssize_t got = read(from, buffer.get(), kBufferSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        if (const int error = writeAll(to, buffer.get(), static_cast<size_t>(got))) return error;
        copied += got;
    }
}

// Lets the kernel move the bytes (or share them, on file systems that can); falls back to
// read and write where it cannot, and for files whose size says nothing (it returns 0 early).
// Counts the bytes that arrived in `copied`.
int copyContent(int from, int to, off_t& copied) {
    for (;;) {
        const ssize_t got = copy_file_range(from, nullptr, to, nullptr, kBufferSize * 16, 0);
        if (got > 0) {
            copied += got;
            continue;
        }
        if (got == 0) break;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == EBADF) {
            break;
        }
        return errno;
    }
    // Both offsets have moved on by what was copied; read the rest, if any.
    return copyWithReadWrite(from, to, copied);
}

// The copy holds the file as it was opened only if it still is: a file system that ends a
// file early, or a camera still writing it, leaves a torn copy that must not take its place.
bool copiedWhole(int from, const struct stat& opened, off_t copied) {
    struct stat now {};
    return fstat(from, &now) == 0 && now.st_size == opened.st_size && copied == now.st_size &&
           now.st_mtim.tv_sec == opened.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec;
}

ErrorNumber fail(int error) { return posix::errorFromErrno(error); }

}  // namespace

ErrorNumber safeCopy(const FileName& source, const FileName& target, ReplaceMode mode,
                     Durability durability, struct stat* copied,
                     const std::function<void()>& sourceOpened) {
    const QByteArray from = posix::nativePath(source);
    const QByteArray to = posix::nativePath(target);
    const TransferCheck check = checkTransfer(from, to, mode);
    if (check.error != ErrorNumber::Success || check.sameFile) return check.error;
    const QByteArray folder = posix::folderOf(to);

    // O_NONBLOCK: should a FIFO have taken the file's place since the check, opening it must
    // not wait for a writer.
    FileDescriptor input(open(from.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!input.isOpen()) {
        return errno == ENOENT ? ErrorNumber::FileNotFound : fail(errno);
    }
    struct stat opened {};
    if (fstat(input.get(), &opened) != 0) return fail(errno);
    if (!S_ISREG(opened.st_mode)) return ErrorNumber::PathFileAccess;
    if (const int flags = fcntl(input.get(), F_GETFL); flags >= 0) {
        fcntl(input.get(), F_SETFL, flags & ~O_NONBLOCK);
    }

    TemporaryFile temporary(folder);
    const auto size = static_cast<std::uint64_t>(opened.st_size);
    if (const int error = temporary.creationError()) {
        return posix::writeErrorFromErrno(error, folder, size);
    }
    if (sourceOpened) sourceOpened();

    off_t bytes = 0;
    if (const int error = copyContent(input.get(), temporary.fd(), bytes)) {
        const auto written = static_cast<std::uint64_t>(bytes);
        return posix::writeErrorFromErrno(error, folder, size > written ? size - written : 0);
    }
    if (!copiedWhole(input.get(), opened, bytes)) return ErrorNumber::SourceChanged;
    if (const int error = copyMetadata(input.get(), temporary.fd(), opened)) return fail(error);
    if (fsync(temporary.fd()) != 0) return fail(errno);
    if (const int error = temporary.close()) return fail(error);

    const int placed = posix::renameAs(temporary.path(), to.constData(), mode);
    if (placed != 0) {
        return isRefusedName(temporary.path(), to, placed) ? ErrorNumber::NameRefused
                                                           : fail(placed);
    }
    temporary.markPlaced();
    keepTimesAfterRename(to.constData(), opened);

    if (durability == Durability::Durable) {
        if (const int error = posix::syncFolder(folder)) return fail(error);
    }
    if (copied != nullptr) *copied = opened;
    return ErrorNumber::Success;
}

void RealFileSystem::removeLeftoversOnce(const QByteArray& folder) {
    {
        const std::lock_guard lock(mutex_);
        if (cleanedFolders_.count(folder) != 0) return;
    }
    // A folder that could not be read (not there yet) is tried again at its next transfer.
    // Two threads cleaning one folder at once is harmless: a leftover is removed only under
    // its lock.
    if (removeLeftovers(folder)) {
        const std::lock_guard lock(mutex_);
        cleanedFolders_.insert(folder);
    }
}

ErrorNumber RealFileSystem::copyFile(const FileName& source, const FileName& target,
                                     ReplaceMode mode) {
    removeLeftoversOnce(posix::folderOf(posix::nativePath(target)));
    return safeCopy(source, target, mode, Durability::Flushed, nullptr,
                    [this, &source] { sourceOpened(source); });
}

}  // namespace zubrik
