// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace zubrik {

// Whether renaming `from` to the path, which failed with the errno, was refused for the name
// itself: FAT and exFAT cannot hold  : ? * " < > | \  in a name, and their drivers say so
// as EINVAL, EPERM or ENOENT.
bool isRefusedName(const QByteArray& from, const QByteArray& path, int error);

}  // namespace zubrik
