// SPDX-License-Identifier: MIT
#include "tests/support/volume_mounts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace zubrik::test {

namespace {

// The tools live in sbin, which a test's PATH may leave out.
QString findTool(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    // The fixed folders are searched only when PATH has no match; an empty result means the tool
    // is in neither.
    if (found.isEmpty()) {
        found = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                   QStringLiteral("/bin")});
    }
    return found;
}

struct stat statOrZero(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0) info = {};
    return info;
}

}  // namespace

// GoogleTest calls this to print a kind by name, for instance as a test's parameter.
void PrintTo(VolumeKind kind, std::ostream* out) { *out << MountedVolume::kindName(kind); }

const char* MountedVolume::kindName(VolumeKind kind) {
    // There is no default case, so a compiler can warn when a new kind lacks a name; a value
    // outside the enum falls through to "?".
    switch (kind) {
        case VolumeKind::Fat32Fuse:
            return "Fat32Fuse";
        case VolumeKind::ExfatFuse:
            return "ExfatFuse";
        case VolumeKind::Fat32Kernel:
            return "Fat32Kernel";
        case VolumeKind::ExfatKernel:
            return "ExfatKernel";
        case VolumeKind::SecondMount:
            return "SecondMount";
    }
    return "?";
}

// Checks what the kind needs before running any tool, then makes the image, attaches it and mounts
// it as the kind requires. A step that fails leaves its reason in skipReason_ and ends the
// construction, so a test can skip instead of failing.
MountedVolume::MountedVolume(VolumeKind kind, const QString& folder, int megabytes) : kind_(kind) {
    if (!work_.isValid()) {
        skipReason_ = QStringLiteral("no temporary folder for the volume");
        return;
    }
    mountPoint_ = work_.filePath(QStringLiteral("volume"));
    image_ = work_.filePath(QStringLiteral("card.img"));
    if (!QDir().mkdir(mountPoint_)) {
        skipReason_ = QStringLiteral("cannot make the mount point");
        return;
    }
    const bool needsFuse = kind == VolumeKind::Fat32Fuse || kind == VolumeKind::ExfatFuse ||
                           kind == VolumeKind::SecondMount;
    if (needsFuse && access("/dev/fuse", R_OK | W_OK) != 0) {
        skipReason_ = QStringLiteral("/dev/fuse is missing or not usable");
        return;
    }
    // ExfatFuse needs both /dev/fuse and root, because its driver is given a loop device. The two
    // kinds left out here attach none.
    const bool needsRoot = kind != VolumeKind::Fat32Fuse && kind != VolumeKind::SecondMount;
    if (needsRoot && geteuid() != 0) {
        skipReason_ = QStringLiteral("loop devices need root");
        return;
    }

    switch (kind) {
        case VolumeKind::Fat32Fuse:
            if (!makeImage(megabytes)) return;
            // The driver reads the image file itself, so no loop device is attached.
            mountFuse(QStringLiteral("fusefat"),
                      {QStringLiteral("-o"), QStringLiteral("rw+"), image_, mountPoint_});
            break;
        case VolumeKind::ExfatFuse:
            // The order matters: attachLoop() hands the image to losetup, so the image must
            // already exist and be formatted.
            if (!makeImage(megabytes) || !attachLoop()) return;
            mountFuse(QStringLiteral("mount.exfat-fuse"), {loopDevice_, mountPoint_});
            break;
        case VolumeKind::Fat32Kernel:
            if (!makeImage(megabytes) || !attachLoop()) return;
            mountKernel("vfat");
            break;
        case VolumeKind::ExfatKernel:
            if (!makeImage(megabytes) || !attachLoop()) return;
            mountKernel("exfat");
            break;
        case VolumeKind::SecondMount:
            if (folder.isEmpty()) {
                skipReason_ = QStringLiteral("no folder given for the second mount");
                return;
            }
            // bindfs shows the same folder under a second path, so no image is made and megabytes
            // has no effect.
            mountFuse(QStringLiteral("bindfs"), {folder, mountPoint_});
            break;
    }
}

MountedVolume::~MountedVolume() {
    if (mounted_) {
        const QByteArray point = QFile::encodeName(mountPoint_);
        bool gone = false;
        if (fuse_) {
            QProcess unmount;
            unmount.setStandardOutputFile(QProcess::nullDevice());
            unmount.setStandardErrorFile(QProcess::nullDevice());
            const QString fusermount = findTool(QStringLiteral("fusermount"));
            if (!fusermount.isEmpty()) {
                unmount.start(fusermount, {QStringLiteral("-u"), mountPoint_});
                gone = unmount.waitForFinished(30000) && unmount.exitCode() == 0;
            }
        }
        // Reached when fusermount is missing or failed, and for kernel mounts. A plain unmount is
        // tried first; the lazy one takes over when that is refused, for example because a file is
        // still open.
        if (!gone && umount2(point.constData(), 0) != 0) umount2(point.constData(), MNT_DETACH);
    }
    // Tested apart from mounted_, so a device attached before a failed mount is released too. It
    // follows the unmount, as a mounted volume keeps its device in use.
    if (!loopDevice_.isEmpty()) {
        // A driver that still holds the device lets go of it a moment later; the kernel
        // then detaches it on its own.
        QProcess detach;
        detach.setStandardOutputFile(QProcess::nullDevice());
        detach.setStandardErrorFile(QProcess::nullDevice());
        detach.start(findTool(QStringLiteral("losetup")), {QStringLiteral("-d"), loopDevice_});
        detach.waitForFinished(30000);
    }
}

// Runs a tool to its end and returns true only for a normal exit with code 0. Otherwise
// skipReason_ says that the tool is missing, or quotes what it wrote to standard error.
bool MountedVolume::run(const QString& program, const QStringList& arguments) {
    const QString tool = findTool(program);
    if (tool.isEmpty()) {
        skipReason_ = program + QStringLiteral(" is not installed");
        return false;
    }
    QProcess process;
    // A FUSE driver's daemon keeps the pipes it was given; files do not hold anyone up.
    const QString messages = work_.filePath(QStringLiteral("tool-messages.txt"));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(messages);
    process.start(tool, arguments);
    // waitForFinished is also false when the tool could not be started or runs past 60 seconds.
    // The exit code means something only after a normal exit, so that is checked before it.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        QFile file(messages);
        const QString said =
            file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : "";
        skipReason_ = program + QStringLiteral(" failed: ") + said;
        return false;
    }
    return true;
}

bool MountedVolume::makeImage(int megabytes) {
    {
        // The block closes the file before mkfs opens it.
        QFile file(image_);
        // Megabytes become bytes by the shift: 64 gives 67108864. The cast comes first, since 2048
        // megabytes would already overflow an int.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) << 20)) {
            skipReason_ = QStringLiteral("cannot make the image file");
            return false;
        }
    }
    const bool exfat = kind_ == VolumeKind::ExfatFuse || kind_ == VolumeKind::ExfatKernel;
    // Without "-F 32" mkfs.vfat chooses the FAT width by the size of the image, and a small one
    // might not become FAT32.
    return exfat ? run(QStringLiteral("mkfs.exfat"), {image_})
                 : run(QStringLiteral("mkfs.vfat"),
                       {QStringLiteral("-F"), QStringLiteral("32"), image_});
}

bool MountedVolume::attachLoop() {
    const QString tool = findTool(QStringLiteral("losetup"));
    if (tool.isEmpty()) {
        skipReason_ = QStringLiteral("losetup is not installed");
        return false;
    }
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    // losetup picks a free device, attaches the image and prints the device's name with a newline,
    // which is trimmed below. Standard output is therefore not redirected here.
    process.start(tool, {QStringLiteral("-f"), QStringLiteral("--show"), image_});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        skipReason_ = QStringLiteral("no free loop device");
        return false;
    }
    loopDevice_ = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    if (loopDevice_.isEmpty()) skipReason_ = QStringLiteral("losetup named no device");
    return !loopDevice_.isEmpty();
}

bool MountedVolume::mountPointIsNewVolume() const {
    // A mounted volume has a device number of its own. While nothing is mounted, the mount point
    // shares the number of work_, the folder it was made in.
    return statOrZero(mountPoint_).st_dev != statOrZero(work_.path()).st_dev;
}

void MountedVolume::mountFuse(const QString& program, const QStringList& arguments) {
    if (!run(program, arguments)) return;
    fuse_ = true;
    // A zero exit code alone is not taken as proof of a mount. The destructor unmounts only when
    // this check succeeded.
    mounted_ = mountPointIsNewVolume();
    if (!mounted_) skipReason_ = program + QStringLiteral(" reported success but mounted nothing");
}

void MountedVolume::mountKernel(const char* type) {
    if (mount(QFile::encodeName(loopDevice_).constData(),
              QFile::encodeName(mountPoint_).constData(), type, 0, nullptr) != 0) {
        // Saved at once, because building the message may change errno.
        const int error = errno;
        skipReason_ = QStringLiteral("the kernel cannot mount %1: %2")
                          .arg(QLatin1String(type), QString::fromLocal8Bit(std::strerror(error)));
        if (error == ENODEV) skipReason_ += QStringLiteral(" (no such driver in this kernel)");
        return;
    }
    // mount() reports the kernel's own result, so the device numbers need no comparison as they do
    // for FUSE.
    mounted_ = true;
}

}  // namespace zubrik::test
