// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zubrik {

// The five slots' folders as a small text file, so that a day's set-up can be saved and opened
// again. A folder is its bytes: whatever is not plain UTF-8 text on one line is written as %XX.
//
//   zubrik-slots 1
//   1 /home/me/keep
//   2
//   3 /media/card/%8E%CA%90^/day 1
//   4 /home/me/50%25 off
//   5 /home/me/reject
//
// The first line names the format and its version. Then one line per slot, 1 to 5 in order:
// the slot's number, and, if it has a folder, one space and the folder. A folder's bytes are
// written as they are, except, as '%' and two hex digits: '%' itself, the control bytes (tab,
// newline and the others below 0x20, and 0x7F), a space at the end, and in a name (the part
// between two '/') that is not valid UTF-8 every byte above 0x7F (slot 3 is a card's folder
// named 写真 in Shift-JIS, the bytes 8E CA 90 5E, and its subfolder "day 1"). Every line ends in
// a newline (a carriage return before it is ignored), so a file cut short is told from a whole
// one.
constexpr int kSlotsInASet = 5;
constexpr int kSlotSetVersion = 1;

struct SlotSet {
    // The bytes of each slot's folder; none for a slot without a folder.
    std::array<std::optional<std::string>, kSlotsInASet> folders;
    friend bool operator==(const SlotSet&, const SlotSet&) = default;
};

enum class SlotSetFault {
    None,
    NotASlotSet,   // the first line does not name the format
    NewerVersion,  // written by a later version of the format
    BadLine,       // a line that is not the next slot's, or a bad %XX
    MissingSlots,  // the file ends before the fifth slot
    CutShort,      // the last line has no newline: the file may have been cut
    ExtraLines,    // more after the fifth slot
};

struct SlotSetReading {
    SlotSetFault fault = SlotSetFault::None;
    int line = 0;  // the line at fault, from 1; 0 when none
    SlotSet set;   // whole only when there is no fault
};

std::string slotSetText(const SlotSet& set);
SlotSetReading readSlotSetText(std::string_view text);

}  // namespace zubrik
