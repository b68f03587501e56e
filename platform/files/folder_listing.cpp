// SPDX-License-Identifier: MIT
// Reading a folder: names only, one pass, a stat only where the entry does not say its kind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>

#include <unistd.h>
#include <vector>

#include "platform/files/real_file_system.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

enum class EntryKind { File, Folder, Other };

EntryKind kindOf(DIR* folder, const dirent& entry) {
    switch (entry.d_type) {
        case DT_REG:
            return EntryKind::File;
        case DT_DIR:
            return EntryKind::Folder;
        case DT_LNK:
        case DT_UNKNOWN:
            break;
        default:
            return EntryKind::Other;  // FIFOs, sockets, devices are never offered
    }
    // A link counts as what it names; a dangling one is left out.
    struct stat info {};
    if (fstatat(dirfd(folder), entry.d_name, &info, 0) != 0) return EntryKind::Other;
    if (S_ISREG(info.st_mode)) return EntryKind::File;
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

ErrorNumber openError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ErrorNumber::PathNotFound;
        case EACCES:
        case EPERM:
            return ErrorNumber::PermissionDenied;
        default:
            return ErrorNumber::DiskNotReady;
    }
}

}  // namespace

FolderListing RealFileSystem::listFolder(const FileName& path) {
    FolderListing listing;
    const QByteArray native = posix::nativePath(path);
    if (native.isEmpty()) {
        listing.error = ErrorNumber::PathNotFound;
        return listing;
    }
    DIR* folder = opendir(native.constData());
    if (folder == nullptr) {
        listing.error = openError(errno);
        return listing;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(folder);
        if (entry == nullptr) {
            if (errno != 0) {
                listing = FolderListing{posix::errorFromErrno(errno), {}, {}};
            }
            break;
        }
        if (entry->d_name[0] == '.') continue;  // hidden, and "." and ".."
        switch (kindOf(folder, *entry)) {
            case EntryKind::File:
                listing.files.push_back(FileName::fromBytes(entry->d_name));
                break;
            case EntryKind::Folder:
                listing.folders.push_back(FileName::fromBytes(entry->d_name));
                break;
            case EntryKind::Other:
                break;
        }
    }
    closedir(folder);
    return listing;
}

FileName currentFolder() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return FileName::fromBytes(QByteArray(buffer.data()));
}

}  // namespace zubrik
