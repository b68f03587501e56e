#pragma once

#include <QComboBox>

#include <vector>

#include "platform/platform.h"

namespace zubrik {

// The mounted volumes, each shown as its root and label. Change is raised only when the user
// picks a volume; setting the drive from code is silent.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    DriveList(Platform& platform, QWidget* parent = nullptr);

    // Root path of the current volume.
    QString drive() const;
    // Makes current the volume that holds path (the deepest mount point containing it).
    void setDrive(const QString& path);
    // Re-reads the mounted volumes, keeping the current one.
    void refreshVolumes();

signals:
    void changed();

private:
    Platform& platform_;
    std::vector<Volume> volumes_;
};

}  // namespace zubrik
