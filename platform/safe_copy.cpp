#include "platform/safe_copy.h"
#include "platform/transfer_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/posix_support.h"
#include "platform/real_platform.h"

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

int copyWithReadWrite(int from, int to) {
    const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    for (;;) {
        const ssize_t got = read(from, buffer.get(), kBufferSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        if (const int error = writeAll(to, buffer.get(), static_cast<size_t>(got))) return error;
    }
}

// Lets the kernel move the bytes (or share them, on file systems that can); falls back to
// read and write where it cannot, and for files whose size says nothing (it returns 0 early).
int copyContent(int from, int to) {
    for (;;) {
        const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, kBufferSize * 16, 0);
        if (copied > 0) continue;
        if (copied == 0) break;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == EBADF) {
            break;
        }
        return errno;
    }
    // Both offsets have moved on by what was copied; read the rest, if any.
    return copyWithReadWrite(from, to);
}

// The temporary file, removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const QByteArray& folder) {
        path_ = folder;
        if (!path_.endsWith('/')) path_ += '/';
        path_ += ".zubrik-XXXXXX.tmp";
        // Created exclusively with mode 0600; the source's bits are set once it is complete.
        fd_ = mkostemps(path_.data(), 4, O_CLOEXEC);
        if (fd_ < 0) error_ = errno;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!placed_ && error_ == 0) unlink(path_.constData());
    }

    int creationError() const { return error_; }
    int fd() const { return fd_; }
    const char* path() const { return path_.constData(); }
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    void markPlaced() { placed_ = true; }

private:
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;  // 0: created
    bool placed_ = false;
};

ErrorNumber fail(int error) { return posix::errorFromErrno(error); }

}  // namespace

ErrorNumber safeCopy(const QString& source, const QString& target, ReplaceMode mode,
                     Durability durability) {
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
    if (const int error = temporary.creationError()) return fail(error);

    if (const int error = copyContent(input.get(), temporary.fd())) return fail(error);
    if (fchmod(temporary.fd(), opened.st_mode & 0777) != 0) return fail(errno);
    const struct timespec times[2] = {opened.st_atim, opened.st_mtim};
    if (futimens(temporary.fd(), times) != 0) return fail(errno);
    if (fsync(temporary.fd()) != 0) return fail(errno);
    if (const int error = temporary.close()) return fail(error);

    if (mode == ReplaceMode::Replace) {
        if (rename(temporary.path(), to.constData()) != 0) return fail(errno);
    } else if (const int error = posix::renameNoReplace(temporary.path(), to.constData())) {
        return fail(error);
    }
    temporary.markPlaced();

    if (durability == Durability::Durable) {
        if (const int error = posix::syncFolder(folder)) return fail(error);
    }
    return ErrorNumber::Success;
}

ErrorNumber RealPlatform::copyFile(const QString& source, const QString& target, ReplaceMode mode) {
    return safeCopy(source, target, mode, Durability::Flushed);
}

}  // namespace zubrik
