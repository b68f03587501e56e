// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <sys/stat.h>

#include "platform/files/file_system.h"

namespace zubrik {

// What a copy or a move finds out before it touches anything.
struct TransferCheck {
    ErrorNumber error = ErrorNumber::Success;
    bool sameFile = false;  // source and target are one file: there is nothing to do
    struct stat source {};  // the source, links followed: a regular file
    struct stat folder {};  // the target's folder
};

// Checks that the source is a regular file, that the target's folder is there, and that the
// target may be put in place: not a folder, and absent unless it may be replaced. A file
// whose name differs only in letter case (on FAT and exFAT) is never replaced: the check
// gives FileAlreadyExists for it in either mode.
TransferCheck checkTransfer(const QByteArray& from, const QByteArray& to, ReplaceMode mode);

}  // namespace zubrik
