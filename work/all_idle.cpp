// SPDX-License-Identifier: MIT
#include "work/all_idle.h"

#include <algorithm>

namespace zubrik {

void AllIdle::remove(const QObject* room) {
    const auto gone = std::remove_if(rooms_.begin(), rooms_.end(),
                                     [room](const Member& member) { return member.room == room; });
    if (gone == rooms_.end()) return;
    rooms_.erase(gone, rooms_.end());
    disconnect(room, nullptr, this, nullptr);
    look();
}

bool AllIdle::idle() const {
    return std::all_of(rooms_.begin(), rooms_.end(),
                       [](const Member& member) { return member.idle(); });
}

void AllIdle::look() {
    if (idle()) emit becameIdle();
}

}  // namespace zubrik
