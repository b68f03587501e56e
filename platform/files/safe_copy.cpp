// SPDX-License-Identifier: MIT
#include "platform/files/safe_copy.h"
#include "platform/files/transfer_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "core/write_pace.h"
#include "platform/files/content_hash.h"
#include "platform/files/file_metadata.h"
#include "platform/files/never_replace.h"
#include "platform/files/real_file_system.h"
#include "platform/files/refused_name.h"
#include "platform/files/temporary_file.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

using posix::FileDescriptor;

// Writes all of it, going on after a short count and counting what was written; 0 or an
// errno value.
int writeAll(int fd, const char* data, size_t size, off_t& copied) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return ENOSPC;  // a full device may report no progress at all
        data += written;
        size -= static_cast<size_t>(written);
        copied += written;
    }
    return 0;
}

// The bytes read but not yet written: one piece.
struct Buffer {
    std::unique_ptr<char[]> data{new char[write_pace::kLargestPiece]};
    size_t size = 0;
};

// Fills the buffer with `piece` bytes from the source's offset, fewer only where the source
// ends; 0 or an errno value.
int fill(int from, Buffer& buffer, size_t piece) {
    buffer.size = 0;
    while (buffer.size < piece) {
        const ssize_t got = read(from, buffer.data.get() + buffer.size, piece - buffer.size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        buffer.size += static_cast<size_t>(got);
    }
    return 0;
}

bool stopped(const CopyWatch* watch) {
    return watch != nullptr && watch->cancelled.load(std::memory_order_relaxed);
}

// Starts the writing back of a range, or with `wait` first waits for it to be on the volume;
// 0 or an errno value (ENOSYS where the system has no such call).
int writeBack(int fd, off_t offset, size_t size, bool wait) {
#ifdef SYNC_FILE_RANGE_WRITE
    const unsigned int flags =
        wait ? SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER
             : SYNC_FILE_RANGE_WRITE;
    while (sync_file_range(fd, offset, static_cast<off_t>(size), flags) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
#else
    (void)fd;
    (void)offset;
    (void)size;
    (void)wait;
    return ENOSYS;
#endif
}

// A volume behind the page cache takes writes at once and leaves them all to the flush at the
// end, which nothing can stop; so each piece is sent on its way as it is written, and the one
// before is waited for: a piece then takes the volume's time, and at most two are left to the
// flush. A volume that cannot do this is flushed at the end alone.
class Writeback {
public:
    // 0 or an errno value: the error met here is this descriptor's to see once, so the
    // flush would not see it again.
    int written(int fd, off_t offset, size_t size) {
        if (!works_) return 0;
        int error = writeBack(fd, offset, size, false);
        if (error == 0 && previousSize_ > 0) {
            error = writeBack(fd, previousOffset_, previousSize_, true);
        }
        if (error == EINVAL || error == ESPIPE || error == ENOSYS || error == EOPNOTSUPP) {
            works_ = false;
            return 0;
        }
        previousOffset_ = offset;
        previousSize_ = size;
        return error;
    }

private:
    bool works_ = true;
    off_t previousOffset_ = 0;
    size_t previousSize_ = 0;
};

// Reads and writes rather than letting the kernel move the bytes: the copy hashes what it
// writes (where it is asked to), which is what a move compares its source with before
// deleting it. Starts with what the buffer holds already, the first piece. A stop waits only
// for the piece under way: each is sized from the time the one before took to be read and
// written.
int copyContent(int from, int to, Buffer& buffer, off_t& copied, ContentHasher* hasher,
                CopyWatch* watch) {
    size_t piece = write_pace::kFirstPiece;
    bool read = true;
    Writeback writeback;
    for (;;) {
        if (stopped(watch)) return ECANCELED;
        const auto started = std::chrono::steady_clock::now();
        if (!read) {
            if (const int error = fill(from, buffer, piece)) return error;
            if (hasher != nullptr) hasher->add(buffer.data.get(), buffer.size);
        }
        read = false;
        if (buffer.size == 0) return 0;
        const off_t at = copied;
        if (const int error = writeAll(to, buffer.data.get(), buffer.size, copied)) return error;
        if (const int error = writeback.written(to, at, buffer.size)) return error;
        if (watch != nullptr) {
            watch->bytesCopied.fetch_add(static_cast<std::int64_t>(buffer.size),
                                         std::memory_order_relaxed);
        }
        piece = nextPieceSize(piece, std::chrono::steady_clock::now() - started);
    }
}

bool sameSizeAndTime(const struct statx& now, const struct stat& opened) {
    return static_cast<off_t>(now.stx_size) == opened.st_size &&
           now.stx_mtime.tv_sec == opened.st_mtim.tv_sec &&
           now.stx_mtime.tv_nsec == static_cast<std::uint32_t>(opened.st_mtim.tv_nsec);
}

// The source holds what was copied, read once more from its start as its volume holds it now.
// The copy's descriptor would read the pages it left in this machine's cache: a card behind
// FUSE, or a network share, rewritten in place by someone else (same size, time kept) shows
// only past that cache. So the very file copied (whatever its name holds now: the move checks
// that) is opened again, which a network volume answers by looking at the file anew, its cached
// pages are dropped, and its status is asked of the volume itself. On a slow card this is a
// second copy's time: a stop ends it between pieces.
bool stillHolds(int from, const struct stat& opened, const ContentHash& written,
                const CopyWatch* watch, int& error) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(from);
    FileDescriptor again(open(self.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!again.isOpen() && errno != ENOENT) {
        error = errno;
        return false;
    }
    // Without /proc the copy's own descriptor reads it: the pages dropped are the file's own.
    const int fd = again.isOpen() ? again.get() : from;
    // Only advice: pages another program has mapped stay, and then the status below is what
    // still tells.
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ContentHash now;
    error = hashOpenFile(fd, now, watch);
    if (error != 0) return false;
    // After the read, so that a write while it ran shows as well.
    struct statx fresh {};
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE | STATX_MTIME, &fresh) != 0) {
        struct stat known {};
        // A system without statx tells what it knows.
        if (errno != ENOSYS || fstat(fd, &known) != 0) {
            error = errno;
            return false;
        }
        fresh.stx_size = static_cast<std::uint64_t>(known.st_size);
        fresh.stx_mtime.tv_sec = known.st_mtim.tv_sec;
        fresh.stx_mtime.tv_nsec = static_cast<std::uint32_t>(known.st_mtim.tv_nsec);
    }
    return now == written && sameSizeAndTime(fresh, opened);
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

// The folder held is still the one its path names (links followed, as when it was opened).
bool stillAtItsPath(int held, const QByteArray& path, const struct stat& checked) {
    struct stat now {};
    struct stat there {};
    return fstat(held, &now) == 0 && posix::sameInode(now, checked) &&
           stat(path.constData(), &there) == 0 && posix::sameInode(there, now);
}

}  // namespace

ErrorNumber safeCopy(const FileName& source, const FileName& target, ReplaceMode mode,
                     Durability durability, CopiedFile* copied, const CopySteps& steps) {
    const QByteArray from = posix::nativePath(source);
    const QByteArray to = posix::nativePath(target);
    const TransferCheck check = checkTransfer(from, to, mode);
    if (check.error != ErrorNumber::Success || check.sameFile) return check.error;
    const QByteArray folder = posix::folderOf(to);
    const QByteArray name = to.mid(to.lastIndexOf('/') + 1);
    // Held from here on: the temporary and its journal are made, placed and removed through
    // it, so that a folder renamed or replaced meanwhile keeps nothing of the copy.
    const FileDescriptor held(open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held.isOpen() || !stillAtItsPath(held.get(), folder, check.folder)) {
        return ErrorNumber::PathNotFound;
    }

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

    if (steps.sourceOpened) steps.sourceOpened();

    // Only a move, or a caller that asks for it, needs to know what was written.
    const bool hashing = durability == Durability::Moved || copied != nullptr;
    ContentHasher hasher;
    Buffer buffer;
    int headError = 0;
    TemporaryFile temporary(held.get(), [&] {
        headError = fill(input.get(), buffer, write_pace::kFirstPiece);
        if (hashing) hasher.add(buffer.data.get(), buffer.size);
    });
    const auto size = static_cast<std::uint64_t>(opened.st_size);
    if (const int error = temporary.creationError()) {
        return posix::writeErrorFromErrno(error, folder, size);
    }

    off_t bytes = 0;
    int copyError = headError;
    if (copyError == 0) {
        copyError = copyContent(input.get(), temporary.fd(), buffer, bytes,
                                hashing ? &hasher : nullptr, steps.watch);
    }
    if (copyError != 0) {
        const auto written = static_cast<std::uint64_t>(bytes);
        return posix::writeErrorFromErrno(copyError, folder, size > written ? size - written : 0);
    }
    if (!copiedWhole(input.get(), opened, bytes)) return ErrorNumber::SourceChanged;
    if (const int error = copyMetadata(input.get(), temporary.fd(), opened)) return fail(error);
    const ContentHash written = hashing ? hasher.result() : ContentHash{};
    if (steps.sourceCopied) steps.sourceCopied();

    // The source is read again while the copy's data goes to disk: the flush takes longer
    // than reading a picture back from the cache, so the check adds little to a move.
    int recheckError = 0;
    bool unchanged = true;
    std::thread recheck;
    if (durability == Durability::Moved) {
        recheck = std::thread([&] {
            unchanged = stillHolds(input.get(), opened, written, steps.watch, recheckError);
        });
    }
    const int synced =
        steps.syncData ? steps.syncData(temporary.fd()) : (fsync(temporary.fd()) == 0 ? 0 : errno);
    if (recheck.joinable()) recheck.join();
    if (synced != 0) return fail(synced);
    if (recheckError != 0) return fail(recheckError);
    if (!unchanged) return ErrorNumber::SourceChanged;
    // The last moment a stop leaves nothing behind: from the rename on, the copy stands.
    if (stopped(steps.watch)) return ErrorNumber::Cancelled;
    if (const int error = temporary.close()) return fail(error);
    // The copy goes where it was asked to go, or nowhere.
    if (!stillAtItsPath(held.get(), folder, check.folder)) return ErrorNumber::PathNotFound;

    const int placed =
        posix::renameAsAt(held.get(), temporary.name(), held.get(), name.constData(), mode);
    if (placed != 0) {
        const QByteArray temporaryPath = folder + '/' + temporary.name();
        return isRefusedName(temporaryPath, to, placed) ? ErrorNumber::NameRefused : fail(placed);
    }
    temporary.markPlaced();
    keepTimesAfterRename(held.get(), name.constData(), opened);

    if (durability != Durability::Flushed) {
        const int error = steps.syncFolder ? steps.syncFolder(held.get(), folder)
                                           : posix::syncHeldFolder(held.get());
        if (error != 0) return fail(error);
    }
    if (copied != nullptr) *copied = CopiedFile{opened, written};
    return ErrorNumber::Success;
}

CopySteps RealFileSystem::copySteps(const FileName& source, const FileName& target,
                                    CopyWatch* watch) {
    return CopySteps{
        [this, &source] { sourceOpened(source); },
        [this, &source] { sourceCopied(source); },
        [this, &target](int fd) { return syncData(fd, target); },
        [this](int held, const QByteArray& folder) {
            return syncFolder(FileName::fromBytes(folder), held);
        },
        watch,
    };
}

int RealFileSystem::syncData(int fd, const FileName& /*target*/) {
    return fsync(fd) == 0 ? 0 : errno;
}

int RealFileSystem::syncFolder(const FileName& /*folder*/, int held) {
    return posix::syncHeldFolder(held);
}

int RealFileSystem::deleteMovedSource(const FileName& source) {
    return unlink(posix::nativePath(source).constData()) == 0 ? 0 : errno;
}

void RealFileSystem::removeLeftoversOnce(const QByteArray& folder) {
    {
        const std::lock_guard lock(mutex_);
        if (cleanedFolders_.count(folder) != 0) return;
    }
    // A folder that could not be read (not there yet) is tried again at its next transfer.
    // Two threads cleaning one folder at once is harmless: a leftover is removed only under
    // its lock.
    if (zubrik::removeLeftovers(folder)) {
        const std::lock_guard lock(mutex_);
        cleanedFolders_.insert(folder);
    }
}

ErrorNumber RealFileSystem::copyFile(const FileName& source, const FileName& target,
                                     ReplaceMode mode, ContentHash* written, CopyWatch* watch) {
    removeLeftoversOnce(posix::folderOf(posix::nativePath(target)));
    CopiedFile copied;
    const ErrorNumber result =
        safeCopy(source, target, mode, Durability::Flushed, written != nullptr ? &copied : nullptr,
                 copySteps(source, target, watch));
    if (written != nullptr)
        *written = result == ErrorNumber::Success ? copied.content : ContentHash{};
    return result;
}

}  // namespace zubrik
