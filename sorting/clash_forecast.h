// SPDX-License-Identifier: MIT
#pragma once

#include "core/numbering.h"
#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "sorting/numbered_path.h"
#include "sorting/target_plan.h"

namespace zubrik {

class Destinations;

enum class Clash {
    None,      // the slot has no folder, or the name is free there
    Numbered,  // the name is taken: the copy will get the next free number
    Replaced,  // the name is taken: the file there will be replaced (and kept in the trash)
    // Replaced, unless it is the source itself; whether the trash can keep the file there is
    // still being looked at, and nothing is promised about it meanwhile.
    ReplacedUnchecked,
    ReplacedNotKept,  // replaced, and lost: the trash cannot keep it (SlotForecast::trash says why)
    NumbersRanOut,
};

struct SlotForecast {
    Clash clash = Clash::None;
    FileName targetName;                   // the name the file will get there
    TrashCheck trash = TrashCheck::Keeps;  // for a replace: whether the old file can be kept
    // The file already under the name holds the picture's very bytes (as far as known yet).
    bool sameContent = false;
    // The click sends nothing for it: the option says not to send the same content again.
    bool notSent = false;
    // The replace is of a companion's file there (its name in the slot), the picture's own
    // name being free or its replace the lesser; empty when the clash is the picture's.
    FileName replacedCompanion{};
};

// What the slot's button would do with the named file now: one lstat when the name is free; a
// replace looks at the trash as well (no file is made).
SlotForecast forecastSlot(FileSystem& files, const Destinations& destinations, int slot,
                          const FileName& sourceFolder, const FileName& name, bool overwrite,
                          const NumberingLimits& numbering);
// The same into a folder, with the names taken there told by `taken` and a replace looked at
// by `look`.
SlotForecast forecastSlot(const NameTaken& taken, const LookAtReplace& look, const FileName& folder,
                          const FileName& sourceFolder, const FileName& name, bool overwrite,
                          const NumberingLimits& numbering);

}  // namespace zubrik
