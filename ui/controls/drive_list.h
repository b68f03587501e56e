// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

#include <optional>
#include <vector>

#include "folders/listing.h"
#include "platform/files/listing.h"
#include "work/work_queue.h"

namespace zubrik {

// The mounted volumes, each shown as its root and label, sorted by root. changed() is raised
// when the user picks another volume, pickedAgain() when the user picks the one already
// shown; setting the drive from code is silent.
//
// Reading the volumes asks each mount for its size, and a mount that hangs (a network share
// gone away) would hold whoever asks: read in the background, the list is empty until the
// volumes come and then shows them, a drive set meanwhile among them.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    DriveList(VolumeSource& volumes, QWidget* parent = nullptr, Listing how = Listing::Wait);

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
    // The volumes are still being read on the worker.
    bool isListing() const { return asked_ != taken_; }

signals:
    void changed();
    void pickedAgain();
    // The volumes last asked for are shown: isListing() turned false.
    void listingDone();

private:
    struct Reading {
        quint64 ticket = 0;
        std::vector<Volume> volumes;
    };
    // Callable on any thread: the volumes with their roots cleaned, each once, sorted.
    static std::vector<Volume> readVolumes(VolumeSource& source);
    // Takes a reading from the worker.
    void takeVolumes(Reading reading);
    void showVolumes(std::vector<Volume> volumes);
    // Line of the deepest volume whose root holds path, -1 when none does.
    int volumeHolding(const FileName& path) const;

    VolumeSource& volumeSource_;
    const Listing how_;
    std::vector<Volume> volumes_;  // one per line, roots cleaned
    FileName shownRoot_;           // the volume current before the user's latest pick
    // A drive set while the volumes are read, made current when they come.
    std::optional<FileName> wanted_;
    quint64 asked_ = 0;  // readings asked for, and taken
    quint64 taken_ = 0;
    // Only the latest reading matters. Last: it waits for a running job before the rest of the
    // list goes.
    WorkQueue worker_{Waiting::NewestWins};
};

}  // namespace zubrik
