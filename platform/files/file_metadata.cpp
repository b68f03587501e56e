// SPDX-License-Identifier: MIT
#include "platform/files/file_metadata.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/xattr.h>
#include <cerrno>
#include <cstring>

namespace zubrik {

namespace {

// A device that fails or is full fails the copy; a volume that cannot hold this kind of
// metadata (ENOSYS, EPERM, ENOTSUP on FAT, ...) does not.
int deviceError(int error) {
    return error == EIO || error == ENOSPC || error == EDQUOT ? error : 0;
}

// The whole list or value, asked again should it grow between the size and the read.
template <typename Read>
bool readGrowing(QByteArray& into, Read&& read) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return false;
        into.resize(size);
        const ssize_t got = read(into.data(), static_cast<size_t>(size));
        if (got >= 0) {
            into.resize(got);
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

int copyExtendedAttributes(int from, int to) {
    QByteArray names;
    if (!readGrowing(names,
                     [from](char* data, size_t size) { return flistxattr(from, data, size); })) {
        return 0;  // a source volume without them has none to give
    }
    for (const char* name = names.constData(); name < names.constData() + names.size();
         name += std::strlen(name) + 1) {
        QByteArray value;
        if (!readGrowing(value, [from, name](char* data, size_t size) {
                return fgetxattr(from, name, data, size);
            })) {
            continue;
        }
        if (fsetxattr(to, name, value.constData(), static_cast<size_t>(value.size()), 0) != 0) {
            if (const int error = deviceError(errno)) return error;
        }
    }
    return 0;
}

}  // namespace

int copyMetadata(int from, int to, const struct stat& source) {
    // Attributes first, while the copy is still 0600: a read-only file refuses its owner's
    // tags. The bits set afterwards agree with the ACL, being the source's own.
    if (const int error = copyExtendedAttributes(from, to)) return error;
    if (fchmod(to, source.st_mode & 0777) != 0) {
        if (const int error = deviceError(errno)) return error;
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (futimens(to, times) != 0) {
        if (const int error = deviceError(errno)) return error;
    }
    return 0;
}

void keepTimesAfterRename(int folder, const char* path, const struct stat& source) {
    struct stat placed {};
    if (fstatat(folder, path, &placed, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(placed.st_mode)) {
        return;
    }
    if (placed.st_mtim.tv_sec == source.st_mtim.tv_sec &&
        placed.st_mtim.tv_nsec == source.st_mtim.tv_nsec) {
        return;
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    utimensat(folder, path, times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace zubrik
