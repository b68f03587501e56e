// SPDX-License-Identifier: MIT
// Reading a folder: names only, one pass, a stat only where the entry does not say its kind
// and its name could be wanted.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>

#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/files/real_file_system.h"
#include "platform/posix_support.h"

namespace zubrik {

// What one listing reads: every file and folder, or the files a filter accepts.
struct ListingWanted {
    const FileNameFilter* files = nullptr;  // every file when null
    bool folders = true;
    std::vector<FileName>* names = nullptr;  // every name read, when set
};

namespace {

enum class EntryKind { File, Folder, Other };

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

int RealFileSystem::statEntry(int folder, const FileName& path, struct stat* info) {
    return fstatat(folder, path.lastPart().bytes().constData(), info, 0);
}

FolderListing RealFileSystem::listFolder(const FileName& path) { return readFolder(path, {}); }

FolderListing RealFileSystem::listFiles(const FileName& path, const FileNameFilter& wanted) {
    return readFolder(path, ListingWanted{&wanted, false});
}

FolderListing RealFileSystem::listFilesAndNames(const FileName& path, const FileNameFilter& wanted,
                                                std::vector<FileName>& names) {
    names.clear();
    FolderListing listing = readFolder(path, ListingWanted{&wanted, false, &names});
    if (listing.error != ErrorNumber::Success) names.clear();
    return listing;
}

FolderListing RealFileSystem::readFolder(const FileName& path, const ListingWanted& wanted) {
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
        const bool dots =
            std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0;
        if (wanted.names != nullptr && !dots) {
            wanted.names->push_back(FileName::fromBytes(entry->d_name));
        }
        if (entry->d_name[0] == '.') continue;  // hidden, and "." and ".."
        FileName name = FileName::fromBytes(entry->d_name);
        // The name first: where it cannot be wanted as a file, only a folder could be, and a
        // folder says so itself on any volume that says kinds at all.
        const bool fileWanted = wanted.files == nullptr || (*wanted.files)(name);
        if (!fileWanted && !wanted.folders) continue;
        EntryKind kind = EntryKind::Other;
        switch (entryType(path, entry->d_type)) {
            case DT_REG:
                kind = EntryKind::File;
                break;
            case DT_DIR:
                kind = EntryKind::Folder;
                break;
            case DT_LNK:
            case DT_UNKNOWN: {
                // A link counts as what it names; a dangling one is left out.
                struct stat info {};
                if (statEntry(dirfd(folder), path.joined(name), &info) == 0) {
                    if (S_ISREG(info.st_mode)) kind = EntryKind::File;
                    if (S_ISDIR(info.st_mode)) kind = EntryKind::Folder;
                }
                break;
            }
            default:
                break;  // FIFOs, sockets, devices are never offered
        }
        if (kind == EntryKind::File && fileWanted) {
            listing.files.push_back(std::move(name));
        } else if (kind == EntryKind::Folder && wanted.folders) {
            listing.folders.push_back(std::move(name));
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
