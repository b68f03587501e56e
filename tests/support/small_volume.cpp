// SPDX-License-Identifier: MIT
#include "tests/support/small_volume.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace zubrik::test {

// Holds a real system state for an object's lifetime, a mounted tmpfs or an inode's immutable
// flag: the constructor tries the change and keeps whether it worked, and the destructor undoes it
// only then.
SmallVolume::SmallVolume(const char* options) {
    if (!folder_.isValid()) return;
    mounted_ =
        mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", 0, options) == 0;
}

SmallVolume::~SmallVolume() {
    // MNT_DETACH unmounts even while a file on the volume is still open. This runs before folder_
    // is destroyed and removes its folder.
    if (mounted_) umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
}

bool SmallVolume::makeReadOnly() {
    return mounted_ && mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs",
                             MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ImmutableFile::ImmutableFile(const QString& path)
    : ImmutableFile(FileName::fromBytes(QFile::encodeName(path))) {}

ImmutableFile::ImmutableFile(const FileName& path) : path_(path) { set_ = change(true); }

ImmutableFile::~ImmutableFile() {
    if (set_) change(false);
}

bool ImmutableFile::change(bool immutable) {
    // Opening for reading is enough for the ioctl, and clearing the flag depends on it: an
    // immutable file cannot be opened for writing.
    const int fd = open(path_.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

}  // namespace zubrik::test
