#pragma once

#include <QString>

#include "core/path_join.h"
#include "platform/file_names.h"

namespace zubrik {

// The core's one joining rule, for Qt strings; it works on the names' bytes, so a name that
// is not valid UTF-8 comes out exactly as it went in.
inline QString joinPath(const QString& folder, const QString& name) {
    return nameFromBytes(
        joinPath(bytesOfName(folder).toStdString(), bytesOfName(name).toStdString()));
}

}  // namespace zubrik
