// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include "core/numbering.h"
#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "sorting/numbered_path.h"

namespace zubrik {

enum class TargetKind {
    Free,           // the file's own name is free in the folder
    Numbered,       // the name is taken: the next free number
    Replaced,       // the name is taken and overwrite is on: the file there is replaced
    SameFile,       // overwrite is on and the file there is the source itself
    NumbersRanOut,  // the name is taken and no number is left
};

struct TargetPlan {
    TargetKind kind = TargetKind::Free;
    FileName path;    // the target; the file's own name there when the numbers ran out
    int number = -1;  // the sequence number in path; -1 for the file's own name
    // For a replace: whether the trash can keep the file replaced, or it is lost.
    TrashCheck trash = TrashCheck::Keeps;
    // For a replace a cue planned: whether the file there is the source itself, and what the
    // trash says, are not known yet (trash says nothing then).
    bool unchecked = false;
};

// What a replace finds under the taken name.
struct ReplaceFinding {
    bool known = true;  // a cue's look may still be on its way
    bool sameFile = false;
    TrashCheck trash = TrashCheck::Keeps;  // when not the same file
};

// Looks at the file a replace of source would put aside at target.
using LookAtReplace = std::function<ReplaceFinding(const FileName& source, const FileName& target)>;

// The look here and now: two stats, then the trash's folders unless it is the same file.
ReplaceFinding lookAtReplace(FileSystem& files, const FileName& source, const FileName& target);

// Where a file named `name` from sourceFolder goes in folder, as the slot's button would put it
// now. The transfer and the slot cue both ask here, so the cue names what the click does.
// takenNumber is for a transfer whose target was taken when the file got there (its number, -1
// for the file's own name): the plan numbers past it and never replaces.
TargetPlan planTarget(FileSystem& files, const FileName& folder, const FileName& sourceFolder,
                      const FileName& name, bool overwrite, const NumberingLimits& numbering,
                      std::optional<int> takenNumber = std::nullopt);
// The same with the names taken in the folder told by `taken` (a cue's names known ahead)
// rather than looked up one by one, and a replace looked at by `look`.
TargetPlan planTarget(const NameTaken& taken, const LookAtReplace& look, const FileName& folder,
                      const FileName& sourceFolder, const FileName& name, bool overwrite,
                      const NumberingLimits& numbering,
                      std::optional<int> takenNumber = std::nullopt);

}  // namespace zubrik
