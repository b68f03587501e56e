// SPDX-License-Identifier: MIT
#pragma once

// Helpers shared by the file operations; Linux system calls stay behind them.

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <cstdint>

#include "platform/error_number.h"
#include "platform/file_identity.h"
#include "platform/file_name.h"

namespace zubrik::posix {

// The bytes the system calls expect for a path: exactly the bytes it was listed with.
inline const QByteArray& nativePath(const FileName& path) { return path.bytes(); }

// The error number for a failed system call; callers that know better (a missing folder
// rather than a missing file) check errno themselves first.
ErrorNumber errorFromErrno(int error);
// The same for a call on one file's name: nothing of that name (ENOENT, or a path through
// something that is no folder) is FileNotFound.
ErrorNumber fileErrorFromErrno(int error);

// The same for a write or a create in folder with bytesLeft still to be written: a FAT driver
// refuses with EPERM or EACCES when its volume is full, so a refusal on a volume without room
// for the rest is a full disk.
ErrorNumber writeErrorFromErrno(int error, const QByteArray& folder, std::uint64_t bytesLeft);

// The folder a path is in, "." for a bare name.
QByteArray folderOf(const QByteArray& path);

// Closes the descriptor unless it was closed (and its error checked) on purpose.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Closes now; the errno of a failed close, 0 on success.
    int close();

private:
    int fd_;
};

// Makes a rename or unlink in the folder survive a crash. Returns 0 or an errno value.
int syncFolder(const QByteArray& folder);
// The same for a folder held open.
int syncHeldFolder(int folder);

inline FileIdentity identityOf(const struct stat& info) {
    const FileIdentity::Kind kind = S_ISREG(info.st_mode)   ? FileIdentity::Kind::File
                                    : S_ISLNK(info.st_mode) ? FileIdentity::Kind::Link
                                    : S_ISDIR(info.st_mode) ? FileIdentity::Kind::Folder
                                                            : FileIdentity::Kind::Other;
    return FileIdentity{true,
                        kind,
                        static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::int64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

inline bool sameInode(const struct stat& first, const struct stat& second) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace zubrik::posix
