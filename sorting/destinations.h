// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <array>

#include "platform/file_name.h"

namespace zubrik {

constexpr int kSlotCount = 5;

// The five destination folders. A slot without a folder is told apart from one whose folder
// has any name at all, so no folder name is ever mistaken for "none".
class Destinations : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool hasFolder(int slot) const { return slots_.at(slot).has; }
    // Empty while the slot has no folder.
    FileName folder(int slot) const { return slots_.at(slot).folder; }
    void setFolder(int slot, const FileName& folder);
    // The slot has no folder again, as at start.
    void clearFolder(int slot);

signals:
    void changed(int slot);

private:
    struct Slot {
        bool has = false;
        FileName folder;
    };
    std::array<Slot, kSlotCount> slots_{};
};

}  // namespace zubrik
