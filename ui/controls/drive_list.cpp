// SPDX-License-Identifier: MIT
#include "ui/controls/drive_list.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace zubrik {

namespace {

QString lineText(const Volume& volume) {
    const QString root = QDir::toNativeSeparators(volume.root.shown());
    return volume.label.isEmpty() ? root : root + QStringLiteral("  [") + volume.label + u']';
}

bool sameVolumes(const std::vector<Volume>& a, const std::vector<Volume>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Volume& x, const Volume& y) {
        return x.root == y.root && x.label == y.label;
    });
}

}  // namespace

DriveList::DriveList(VolumeSource& volumes, QWidget* parent, Listing how)
    : QComboBox(parent), volumeSource_(volumes), how_(how) {
    refreshVolumes();
    // A pick of the volume already shown is told apart: it is no change, yet the window may
    // need it (when it has no folder open, it is the only way to open that volume).
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(volumes_.size())) {
            return;
        }
        // The user's pick stands over a drive set while the volumes were read.
        wanted_.reset();
        if (volumes_[index].root == shownRoot_) {
            emit pickedAgain();
            return;
        }
        shownRoot_ = volumes_[index].root;
        emit changed();
    });
}

FileName DriveList::drive() const {
    const int index = currentIndex();
    return index < 0 || index >= static_cast<int>(volumes_.size()) ? FileName()
                                                                   : volumes_[index].root;
}

void DriveList::setDrive(const FileName& path) {
    // No folder names no volume: the list stays as it is, whether its volumes are read yet or
    // not (an empty wish would have the volumes, once read, show the first).
    if (path.isEmpty()) return;
    if (isListing()) wanted_ = path.cleaned();
    const int index = volumeHolding(path.cleaned());
    if (index < 0) {
        return;
    }
    setCurrentIndex(index);
    shownRoot_ = volumes_[index].root;
}

void DriveList::showPopup() {
    // In the background the lines known are shown at once, a volume new since then a moment
    // later.
    refreshVolumes();
    QComboBox::showPopup();
}

std::vector<Volume> DriveList::readVolumes(VolumeSource& source) {
    std::vector<Volume> volumes;
    for (Volume volume : source.mountedVolumes()) {
        volume.root = volume.root.cleaned();
        if (volume.root.isEmpty()) {
            continue;
        }
        const bool seen = std::any_of(volumes.begin(), volumes.end(), [&](const Volume& other) {
            return other.root == volume.root;
        });
        if (!seen) {
            volumes.push_back(volume);
        }
    }
    std::stable_sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
        return a.root.shown().compare(b.root.shown(), Qt::CaseInsensitive) < 0;
    });
    return volumes;
}

void DriveList::refreshVolumes() {
    if (how_ == Listing::Wait) {
        showVolumes(readVolumes(volumeSource_));
        return;
    }
    const quint64 ticket = ++asked_;
    worker_.run<Reading>(
        [ticket, &source = volumeSource_](const CancelToken&) {
            return Reading{ticket, readVolumes(source)};
        },
        [this](Reading reading) { takeVolumes(std::move(reading)); });
}

void DriveList::takeVolumes(Reading reading) {
    // A reading asked for later may still come; this one is newer than the lines.
    taken_ = std::max(taken_, reading.ticket);
    showVolumes(std::move(reading.volumes));
    if (isListing()) return;
    wanted_.reset();
    emit listingDone();
}

void DriveList::showVolumes(std::vector<Volume> volumes) {
    const std::optional<FileName> wanted = wanted_;
    // The same volumes again leave the lines alone: an open popup keeps its place.
    if (sameVolumes(volumes, volumes_) && !wanted) return;
    const FileName current = wanted ? *wanted : drive();

    QStringList lines;
    lines.reserve(static_cast<qsizetype>(volumes.size()));
    for (const Volume& volume : volumes) {
        lines.append(lineText(volume));
    }
    volumes_ = std::move(volumes);
    clear();
    addItems(lines);

    // A volume that went away leaves the one that now holds its mount point current.
    const int index = volumeHolding(current.isEmpty() ? FileName::fromBytes("/") : current);
    setCurrentIndex(index < 0 && !volumes_.empty() ? 0 : index);
    shownRoot_ = drive();
}

int DriveList::volumeHolding(const FileName& path) const {
    int best = -1;
    for (int i = 0; i < static_cast<int>(volumes_.size()); ++i) {
        const FileName& root = volumes_[i].root;
        // On a whole-part boundary: "/media/usb" does not hold "/media/usb2".
        if (path.startsWith(root) &&
            (best < 0 || root.bytes().size() > volumes_[best].root.bytes().size())) {
            best = i;
        }
    }
    return best;
}

}  // namespace zubrik
