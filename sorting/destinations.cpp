// SPDX-License-Identifier: MIT
#include "sorting/destinations.h"

namespace zubrik {

// Stores the folder, marks the slot as filled, then announces the slot's number.
void Destinations::setFolder(int slot, const FileName& folder) {
    Slot& chosen = slots_.at(slot);
    chosen.has = true;
    chosen.folder = folder;
    emit changed(slot);
}

void Destinations::clearFolder(int slot) {
    Slot& cleared = slots_.at(slot);
    if (!cleared.has) return;
    cleared = Slot{};
    emit changed(slot);
}

}  // namespace zubrik
