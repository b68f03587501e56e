#include "platform/refused_name.h"

#include <cerrno>

namespace zubrik {

bool isRefusedName(const QByteArray& path, int error) {
    if (error != EINVAL && error != EPERM && error != ENOENT && error != EACCES &&
        error != EILSEQ) {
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
