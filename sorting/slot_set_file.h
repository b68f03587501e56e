// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>

#include "core/slot_set_text.h"
#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "sorting/destinations.h"

namespace zubrik {

static_assert(kSlotsInASet == kSlotCount);

// The slots' folders as they stand, none for a slot without one.
using SlotFolders = std::array<std::optional<FileName>, kSlotCount>;

// What became of a slot's folder named in a slot set being opened.
enum class SlotSetFolder {
    None,        // the set has no folder for the slot
    Taken,       // a folder that can be opened now
    NotThere,    // nothing of that name
    NotAFolder,  // a file
    CannotOpen,  // there, but it cannot be listed: the folder dialog's OK would not take it
    NotAbsolute,
};

struct OpenedSlotSet {
    ErrorNumber error = ErrorNumber::Success;  // reading the file
    SlotSetFault fault = SlotSetFault::None;   // its text
    int faultLine = 0;
    // Only when the file was read and its text is whole.
    std::array<SlotSetFolder, kSlotCount> found{};
    SlotFolders folders;  // as written in the file, for every slot that names one
    bool whole() const { return error == ErrorNumber::Success && fault == SlotSetFault::None; }
};

// Both look at the disk: called off the window's thread.
ErrorNumber writeSlotSetFile(FileSystem& files, const FileName& file, const SlotFolders& folders);
OpenedSlotSet readSlotSetFile(FileSystem& files, const FileName& file);

// The most a slot set file may hold: five folders of the longest path, every byte escaped.
constexpr qint64 kSlotSetFileLimit = qint64{256} * 1024;

}  // namespace zubrik
