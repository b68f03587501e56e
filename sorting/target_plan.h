// SPDX-License-Identifier: MIT
#pragma once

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
};

// Where a file named `name` from sourceFolder goes in folder, as the slot's button would put it
// now. The transfer and the slot cue both ask here, so the cue names what the click does.
// takenNumber is for a transfer whose target was taken when the file got there (its number, -1
// for the file's own name): the plan numbers past it and never replaces.
TargetPlan planTarget(FileSystem& files, const FileName& folder, const FileName& sourceFolder,
                      const FileName& name, bool overwrite, const NumberingLimits& numbering,
                      std::optional<int> takenNumber = std::nullopt);
// The same with the names taken in the folder told by `taken` (a cue's names known ahead)
// rather than looked up one by one.
TargetPlan planTarget(FileSystem& files, const NameTaken& taken, const FileName& folder,
                      const FileName& sourceFolder, const FileName& name, bool overwrite,
                      const NumberingLimits& numbering,
                      std::optional<int> takenNumber = std::nullopt);

}  // namespace zubrik
