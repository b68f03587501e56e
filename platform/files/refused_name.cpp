// SPDX-License-Identifier: MIT
#include "platform/files/refused_name.h"

#include <sys/stat.h>
#include <cerrno>

#include "platform/posix_support.h"

namespace zubrik {

bool isRefusedName(const QByteArray& from, const QByteArray& path, int error) {
    if (error != EINVAL && error != EPERM && error != ENOENT && error != EACCES &&
        error != EILSEQ) {
        return false;
    }
    // A file or folder that has gone says ENOENT too, and is not about the name.
    struct stat there {};
    if (error == ENOENT && (lstat(from.constData(), &there) != 0 ||
                            stat(posix::folderOf(path).constData(), &there) != 0)) {
        return false;
    }
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    for (const char c : name) {
        if (c == ':' || c == '?' || c == '*' || c == '"' || c == '<' || c == '>' || c == '|' ||
            c == '\\') {
            return true;
        }
    }
    return false;
}

}  // namespace zubrik
