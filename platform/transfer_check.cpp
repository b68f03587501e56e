/*
 * Decides whether a file may be transferred to a target path, and hands back the stat results
 * gathered on the way. Source, target folder and target name are checked in that order, and the
 * first failure ends the check. Nothing on disk is changed, so the answer describes only the
 * moment of asking.
 */
#include "platform/transfer_check.h"

#include <cerrno>

#include "platform/posix_support.h"

namespace zubrik {

namespace {

bool missing(int error) { return error == ENOENT || error == ENOTDIR; }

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
        return failed(missing(errno) ? ErrorNumber::FileNotFound : posix::errorFromErrno(errno));
    }
    if (!S_ISREG(check.source.st_mode)) return failed(ErrorNumber::PathFileAccess);

    if (stat(posix::folderOf(to).constData(), &check.folder) != 0) {
        return failed(missing(errno) ? ErrorNumber::PathNotFound : posix::errorFromErrno(errno));
    }
    if (!S_ISDIR(check.folder.st_mode)) return failed(ErrorNumber::PathNotFound);

    struct stat entry {};
    // lstat looks at the entry itself, so ENOENT here means the name is free.
    if (lstat(to.constData(), &entry) != 0) {
        return errno == ENOENT ? check : failed(posix::errorFromErrno(errno));
    }
    struct stat followed {};
    if (stat(to.constData(), &followed) == 0) {
        // Tested before the mode, so a target that links to the source is reported as the same
        // file even under NeverReplace.
        if (posix::sameInode(followed, check.source)) {
            check.sameFile = true;
            return check;
        }
        if (S_ISDIR(followed.st_mode)) return failed(ErrorNumber::PathFileAccess);
    }
    // A dangling link is a name that is taken, too.
    if (mode == ReplaceMode::NeverReplace) return failed(ErrorNumber::FileAlreadyExists);
    return check;
}

}  // namespace zubrik
