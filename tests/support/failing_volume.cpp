// SPDX-License-Identifier: MIT
#include "tests/support/failing_volume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zubrik::test {

namespace {

// Runs the ZUBRIK_FAULT_FS program over two folders in a temporary directory and polls until the
// mount point reports another device. The constructor does all of this, and mounted_ records
// whether it worked. Arming and disarming create and remove one file in the backing folder, which
// the running program looks for.
const QString kArmFile = QStringLiteral(".fault-armed");

dev_t deviceOf(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : 0;
}

}  // namespace

QString FailingVolume::skipReason() {
    const QString program = QStringLiteral(ZUBRIK_FAULT_FS);
    if (program.isEmpty()) return QStringLiteral("zubrik-fault-fs was not built: no libfuse3");
    if (!QFileInfo(program).isExecutable()) return QStringLiteral("no %1").arg(program);
    // Opening the device tests real access, which the mere existence of the node would not show.
    const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) return QStringLiteral("/dev/fuse cannot be opened");
    close(fuse);
    if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty()) {
        return QStringLiteral("no fusermount3 (package fuse3)");
    }
    return {};
}

FailingVolume::FailingVolume(const QStringList& faults) {
    if (!skipReason().isEmpty() || !folder_.isValid() || !QDir().mkpath(backingPath()) ||
        !QDir().mkpath(path())) {
        error_ = skipReason();
        return;
    }
    // Taken before the program starts, while path() still lies on the same device as its parent.
    const dev_t outside = deviceOf(folder_.path());
    process_.setProgram(QStringLiteral(ZUBRIK_FAULT_FS));
    // The -f keeps libfuse in the foreground, so that process_ stays the file system itself and
    // not a parent that exits.
    process_.setArguments(QStringList(faults) << QStringLiteral("--arm-file=") + kArmFile
                                              << backingPath() << path() << QStringLiteral("-f"));
    process_.start();
    if (!process_.waitForStarted(5000)) {
        error_ = process_.errorString();
        return;
    }
    // The mount point changes device once the kernel has the mount.
    for (int waited = 0; waited < 10000; waited += 10) {
        // A failed stat gives 0, which also differs from outside and must not pass for a mount.
        if (deviceOf(path()) != outside && deviceOf(path()) != 0) {
            mounted_ = true;
            return;
        }
        if (process_.state() == QProcess::NotRunning) break;
        QThread::msleep(10);
    }
    error_ = QStringLiteral("zubrik-fault-fs did not mount: ") +
             QString::fromLocal8Bit(process_.readAllStandardError());
}

// This body runs before folder_ is destroyed, so the unmount comes ahead of the removal of the
// temporary tree.
FailingVolume::~FailingVolume() {
    // Unmounted even when the process has died, which leaves a mount that answers nothing.
    if (mounted_ &&
        QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), path()}) != 0) {
        // Still busy: detach it, so that nothing reaches the process any longer.
        umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
    }
    // Unmounting ends the program's FUSE loop, so it normally exits by itself within the wait.
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString FailingVolume::armFile() const { return backingPath() + QLatin1Char('/') + kArmFile; }

void FailingVolume::arm() {
    // Only the file's presence counts, so it stays empty.
    QFile file(armFile());
    file.open(QIODevice::WriteOnly);
}

void FailingVolume::disarm() { QFile::remove(armFile()); }

}  // namespace zubrik::test
