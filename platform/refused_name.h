#pragma once

#include <QByteArray>

namespace zubrik {

// Whether a create or rename at the path that failed with the errno was the volume refusing
// the name itself: FAT and exFAT cannot hold  : ? * " < > | \  in a name, and their drivers
// say so as EINVAL, EPERM or ENOENT.
bool isRefusedName(const QByteArray& path, int error);

}  // namespace zubrik
