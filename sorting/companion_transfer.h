// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "sorting/numbered_path.h"
#include "sorting/transfer.h"

namespace zubrik {

// A picture's companions in its folder as they stand now (their names there), or why they
// could not be looked for.
struct Companions {
    ErrorNumber error = ErrorNumber::Success;
    std::vector<FileName> names;
};

// The files of the picture's base name with a RAW extension, and its XMP sidecars; only files
// (or links) count, never a folder of such a name.
Companions findCompanions(FileSystem& files, const FileName& sourceFolder, const FileName& name);

// Where a companion goes in folder when its picture goes to pictureTarget.
FileName companionTarget(const FileName& folder, const FileName& companion, const FileName& picture,
                         const FileName& pictureTarget);

// A name for the picture is taken when it, or the name of any of its companions beside it,
// is: a number is only used when it is free for all of them.
NameTaken groupTaken(const NameTaken& taken, const FileName& picture,
                     const std::vector<FileName>& companions);

// The picture and its companions into folder as transferFile puts one file there, all of them
// or none: a failure part-way takes back what was placed (a replaced file comes back from the
// trash), and a move deletes no source before every file of the group stands at its target.
TransferOutcome transferGroup(FileSystem& files, const FileName& folder,
                              const TransferRequest& request,
                              const std::vector<FileName>& companions, CopyWatch* watch);

}  // namespace zubrik
