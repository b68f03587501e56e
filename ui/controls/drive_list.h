// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

#include <vector>

#include "platform/files/listing.h"

namespace zubrik {

// The mounted volumes, each shown as its root and label, sorted by root. changed() is raised
// when the user picks another volume, pickedAgain() when the user picks the one already
// shown; setting the drive from code is silent.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    DriveList(VolumeSource& volumes, QWidget* parent = nullptr);

    // Root path of the current volume ('/' separators), empty when there is none.
    FileName drive() const;
    // Makes current the volume that holds path (the deepest mount point containing it);
    // nothing changes when no volume holds it.
    void setDrive(const FileName& path);
    // Re-reads the mounted volumes, keeping the current one (or, when it is gone, the one
    // that now holds its mount point).
    void refreshVolumes();
    // Volumes mounted since the list was made appear when it is opened.
    void showPopup() override;

signals:
    void changed();
    void pickedAgain();

private:
    // Line of the deepest volume whose root holds path, -1 when none does.
    int volumeHolding(const FileName& path) const;

    VolumeSource& volumeSource_;
    std::vector<Volume> volumes_;  // one per line, roots cleaned
    FileName shownRoot_;           // the volume current before the user's latest pick
};

}  // namespace zubrik
