// SPDX-License-Identifier: MIT
// The names in a folder, read without a look at any entry.
#include <dirent.h>
#include <cerrno>
#include <cstring>

#include "platform/files/real_file_system.h"
#include "platform/posix_support.h"

namespace zubrik {

// Walks the directory once; a folder that will not open yields just an error, while a read failing
// midway returns the error beside the names already gathered, so that list may be partial.
FolderNames RealFileSystem::namesIn(const FileName& folder) {
    FolderNames read;
    DIR* dir = opendir(posix::nativePath(folder).constData());
    if (dir == nullptr) {
        read.error = posix::errorFromErrno(errno);
        return read;
    }
    for (;;) {
        // A null from readdir means the end or a failure, and the end leaves errno alone: without
        // this reset an older value would pass for a failed read.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) read.error = posix::errorFromErrno(errno);
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        // QByteArray copies the bytes, as the next readdir may overwrite the entry.
        read.names.push_back(FileName::fromBytes(QByteArray(entry->d_name)));
    }
    closedir(dir);
    return read;
}

}  // namespace zubrik
