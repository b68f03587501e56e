// SPDX-License-Identifier: MIT
#include "platform/files/transfer_check.h"

#include <dirent.h>
#include <cerrno>
#include <cstring>

#include "platform/posix_support.h"

namespace zubrik {

namespace {

bool missing(int error) { return error == ENOENT || error == ENOTDIR; }

// FAT and exFAT find "A.jpg" when asked for "a.jpg": only the folder's own list tells
// whether the file there bears exactly this name.
bool listedUnderExactName(const QByteArray& path) {
    DIR* dir = opendir(posix::folderOf(path).constData());
    if (dir == nullptr) return true;  // the rename that follows meets what stopped this
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    bool listed = false;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, name.constData()) == 0) {
            listed = true;
            break;
        }
    }
    closedir(dir);
    return listed;
}

}  // namespace

TransferCheck checkTransfer(const QByteArray& from, const QByteArray& to, ReplaceMode mode) {
    TransferCheck check;
    const auto failed = [&check](ErrorNumber error) {
        check.error = error;
        return check;
    };
    if (from.isEmpty()) return failed(ErrorNumber::FileNotFound);
    if (to.isEmpty()) return failed(ErrorNumber::PathNotFound);

    if (stat(from.constData(), &check.source) != 0) {
        return failed(posix::fileErrorFromErrno(errno));
    }
    if (!S_ISREG(check.source.st_mode)) return failed(ErrorNumber::PathFileAccess);

    if (stat(posix::folderOf(to).constData(), &check.folder) != 0) {
        return failed(missing(errno) ? ErrorNumber::PathNotFound : posix::errorFromErrno(errno));
    }
    if (!S_ISDIR(check.folder.st_mode)) return failed(ErrorNumber::PathNotFound);

    struct stat entry {};
    if (lstat(to.constData(), &entry) != 0) {
        return errno == ENOENT ? check : failed(posix::errorFromErrno(errno));
    }
    struct stat followed {};
    if (stat(to.constData(), &followed) == 0) {
        if (posix::sameInode(followed, check.source)) {
            check.sameFile = true;
            return check;
        }
        if (S_ISDIR(followed.st_mode)) return failed(ErrorNumber::PathFileAccess);
    }
    // A dangling link is a name that is taken, too. A name that matches only in letter case
    // belongs to another picture, which even an overwrite must not replace.
    if (mode == ReplaceMode::NeverReplace || !listedUnderExactName(to)) {
        return failed(ErrorNumber::FileAlreadyExists);
    }
    return check;
}

}  // namespace zubrik
