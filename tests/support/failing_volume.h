// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zubrik::test {

// zubrik-fault-fs mounted over a backing folder, both in a fresh temporary folder: a volume
// that ends files early, fails reads, writes or fsync at a chosen byte, grows a file while it is
// read, or refuses RENAME_NOREPLACE and link. The options are the program's own (--end-at=N,
// --files=PATTERN, ...). The data faults wait for arm(), so that a test can first write and
// preview its files; the refusals hold from the start.
class FailingVolume {
public:
    explicit FailingVolume(const QStringList& faults);
    FailingVolume(const FailingVolume&) = delete;
    FailingVolume& operator=(const FailingVolume&) = delete;
    // Unmounts, and ends the process should it not end by itself.
    ~FailingVolume();

    // Why no failing volume can be mounted here; empty when one can.
    static QString skipReason();

    bool isMounted() const { return mounted_; }
    // Why the mount failed: what the program said.
    QString error() const { return error_; }
    // The mount point, where the faults happen.
    QString path() const { return folder_.filePath(QStringLiteral("mount")); }
    // The same files, reached without the faults.
    QString backingPath() const { return folder_.filePath(QStringLiteral("backing")); }

    void arm();
    void disarm();
    // The file whose presence arms the faults, for another process to create.
    QString armFile() const;

private:
    QTemporaryDir folder_;
    QProcess process_;
    bool mounted_ = false;
    QString error_;
};

}  // namespace zubrik::test
