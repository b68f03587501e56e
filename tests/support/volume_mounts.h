// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <ostream>

#include "platform/file_name.h"

namespace zubrik::test {

// The volumes photographers bring: memory cards through the FUSE drivers and the kernel
// drivers, and a second mount of a folder that hides that it is the same folder.
enum class VolumeKind {
    Fat32Fuse,    // a FAT32 image through fusefat
    ExfatFuse,    // an exFAT image on a loop device through exfat-fuse
    Fat32Kernel,  // a FAT32 image on a loop device through the kernel's vfat
    ExfatKernel,  // an exFAT image on a loop device through the kernel's exfat
    SecondMount,  // an existing folder mounted once more through bindfs
};

// Test output names the kind, not its bytes.
void PrintTo(VolumeKind kind, std::ostream* out);

// One volume, mounted in a fresh temporary folder of its own and unmounted (its loop device
// detached) when it goes, whatever happened in between. When a tool, /dev/fuse, root or a
// kernel driver is missing nothing is mounted and skipReason() says why: a test then calls
// GTEST_SKIP() << volume.skipReason().
class MountedVolume {
public:
    // `folder` is the folder a SecondMount shows again; the card images ignore it.
    explicit MountedVolume(VolumeKind kind, const QString& folder = {}, int megabytes = 40);
    MountedVolume(const MountedVolume&) = delete;
    MountedVolume& operator=(const MountedVolume&) = delete;
    ~MountedVolume();

    bool isMounted() const { return mounted_; }
    const QString& skipReason() const { return skipReason_; }
    VolumeKind kind() const { return kind_; }
    // The mount point; empty unless mounted.
    QString path() const { return mounted_ ? mountPoint_ : QString(); }
    QString filePath(const QString& name) const { return path() + QLatin1Char('/') + name; }
    // The mount point and a name on the volume, as the bytes the system is given.
    FileName root() const { return FileName::fromText(path()); }
    FileName file(const QString& name) const { return FileName::fromText(filePath(name)); }
    // True for the memory cards, which match names regardless of letter case.
    bool isCard() const { return kind_ != VolumeKind::SecondMount; }

    static const char* kindName(VolumeKind kind);

private:
    bool makeImage(int megabytes);
    bool attachLoop();
    void mountFuse(const QString& program, const QStringList& arguments);
    void mountKernel(const char* type);
    // Runs a tool to its end; false (and skipReason_ set) when it is missing or fails.
    bool run(const QString& program, const QStringList& arguments);
    bool mountPointIsNewVolume() const;

    VolumeKind kind_;
    QTemporaryDir work_;  // the image, the mount point and the tools' messages
    QString mountPoint_;
    QString image_;
    QString loopDevice_;
    bool mounted_ = false;
    bool fuse_ = false;
    QString skipReason_;
};

}  // namespace zubrik::test
