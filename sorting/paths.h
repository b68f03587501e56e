#pragma once

#include <QString>

#include "core/path_join.h"

namespace zubrik {

// The core's one joining rule, for Qt strings.
inline QString joinPath(const QString& folder, const QString& name) {
    return QString::fromStdString(joinPath(folder.toStdString(), name.toStdString()));
}

}  // namespace zubrik
