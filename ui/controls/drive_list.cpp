#include "ui/controls/drive_list.h"

#include <QDir>

#include <algorithm>

#include "platform/file_names.h"

namespace zubrik {

namespace {

// Drive letters compare without case on Windows; mount points elsewhere are exact.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// True when path is root itself or lies below it, on a whole-component boundary so that
// "/media/usb" does not hold "/media/usb2".
bool holds(const QString& root, const QString& path) {
    if (!path.startsWith(root, kPathCase)) {
        return false;
    }
    return path.size() == root.size() || root.endsWith(QLatin1Char('/')) ||
           path.at(root.size()) == QLatin1Char('/');
}

QString lineText(const Volume& volume) {
    const QString root = QDir::toNativeSeparators(shownName(volume.root));
    return volume.label.isEmpty() ? root : root + QStringLiteral("  [") + volume.label + u']';
}

}  // namespace

DriveList::DriveList(VolumeSource& volumes, QWidget* parent)
    : QComboBox(parent), volumeSource_(volumes) {
    refreshVolumes();
    // A pick of the volume already shown is told apart: it is no change, yet the window may
    // need it (when it has no folder open, it is the only way to open that volume).
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(volumes_.size())) {
            return;
        }
        if (volumes_[index].root == shownRoot_) {
            emit pickedAgain();
            return;
        }
        shownRoot_ = volumes_[index].root;
        emit changed();
    });
}

QString DriveList::drive() const {
    const int index = currentIndex();
    return index < 0 || index >= static_cast<int>(volumes_.size()) ? QString()
                                                                   : volumes_[index].root;
}

void DriveList::setDrive(const QString& path) {
    const int index = volumeHolding(QDir::cleanPath(path));
    if (index < 0) {
        return;
    }
    setCurrentIndex(index);
    shownRoot_ = volumes_[index].root;
}

void DriveList::showPopup() {
    refreshVolumes();
    QComboBox::showPopup();
}

void DriveList::refreshVolumes() {
    const QString current = drive();

    std::vector<Volume> volumes;
    for (Volume volume : volumeSource_.mountedVolumes()) {
        volume.root = QDir::cleanPath(volume.root);
        if (volume.root.isEmpty()) {
            continue;
        }
        const bool seen = std::any_of(volumes.begin(), volumes.end(), [&](const Volume& other) {
            return other.root.compare(volume.root, kPathCase) == 0;
        });
        if (!seen) {
            volumes.push_back(volume);
        }
    }
    std::stable_sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
        return a.root.compare(b.root, Qt::CaseInsensitive) < 0;
    });

    QStringList lines;
    lines.reserve(static_cast<qsizetype>(volumes.size()));
    for (const Volume& volume : volumes) {
        lines.append(lineText(volume));
    }
    volumes_ = std::move(volumes);
    clear();
    addItems(lines);

    // A volume that went away leaves the one that now holds its mount point current.
    const int index = volumeHolding(current.isEmpty() ? QDir::rootPath() : current);
    setCurrentIndex(index < 0 && !volumes_.empty() ? 0 : index);
    shownRoot_ = drive();
}

int DriveList::volumeHolding(const QString& path) const {
    int best = -1;
    for (int i = 0; i < static_cast<int>(volumes_.size()); ++i) {
        const QString& root = volumes_[i].root;
        if (holds(root, path) && (best < 0 || root.size() > volumes_[best].root.size())) {
            best = i;
        }
    }
    return best;
}

}  // namespace zubrik
