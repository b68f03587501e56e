#include "platform/refused_name.h"

#include <sys/stat.h>
#include <cerrno>

#include "platform/posix_support.h"

namespace zubrik {

bool isRefusedName(const QByteArray& path, int error) {
    if (error != EINVAL && error != EPERM && error != ENOENT && error != EACCES &&
        error != EILSEQ) {
        return false;
    }
    // A folder that has gone says ENOENT too, and is not about the name.
    struct stat folder {};
    if (error == ENOENT && stat(posix::folderOf(path).constData(), &folder) != 0) return false;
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
