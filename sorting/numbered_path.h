// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "core/numbering.h"
#include "platform/file_name.h"
#include "platform/files/file_system.h"

namespace zubrik {

struct NumberedPath {
    bool exhausted = false;  // no free number up to the limit
    FileName path;           // the free path when not exhausted
    int number = 0;          // the sequence number used
};

// The first free numbered path for the name in the folder, numbered on the names' bytes so
// that digits are added to exactly the bytes listed. startAfter as in numberedTarget.
NumberedPath numberedPath(FileSystem& files, const FileName& folder, const FileName& name,
                          const NumberingLimits& limits, int startAfter = -1);

// Whether anything stands at a path, as far as the caller knows.
using NameTaken = std::function<bool(const FileName& path)>;
NumberedPath numberedPath(const NameTaken& taken, const FileName& folder, const FileName& name,
                          const NumberingLimits& limits, int startAfter = -1);

}  // namespace zubrik
