// SPDX-License-Identifier: MIT
// The mounted volumes a user may browse: real file systems, not the kernel's pseudo ones.
#include <QFile>
#include <QStorageInfo>

#include <sys/statvfs.h>
#include <algorithm>
#include <set>
#include <string_view>

#include "platform/files/real_file_system.h"

namespace zubrik {

namespace {

bool isPseudoFileSystem(const QByteArray& type) {
    static const std::set<std::string_view> pseudo = {
        "autofs",    "binfmt_misc", "bpf",      "cgroup",          "cgroup2",    "configfs",
        "debugfs",   "devpts",      "devtmpfs", "efivarfs",        "fusectl",    "hugetlbfs",
        "mqueue",    "nsfs",        "proc",     "pstore",          "rpc_pipefs", "securityfs",
        "selinuxfs", "sysfs",       "tracefs",  "fuse.gvfsd-fuse", "fuse.portal"};
    return pseudo.count(std::string_view(type.constData(), type.size())) > 0;
}

// Memory file systems the system keeps for itself (/run, /dev/shm); one mounted elsewhere is
// the user's and is offered.
bool isSystemMemoryFileSystem(const QByteArray& type, const FileName& root) {
    if (type != "tmpfs" && type != "ramfs") return false;
    for (const char* prefix : {"/run", "/dev", "/var/run", "/var/lock", "/sys", "/proc"}) {
        if (root.startsWith(FileName::fromBytes(prefix))) return true;
    }
    return false;
}

// A field of /proc/self/mountinfo with its octal escapes ("\\040" for a blank) undone.
QByteArray unescaped(const QByteArray& field) {
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto octal = [&](qsizetype k) { return field[k] >= '0' && field[k] <= '7'; };
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            bytes += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                       (field[i + 3] - '0'));
            i += 3;
        } else {
            bytes += field[i];
        }
    }
    return bytes;
}

struct MountPoint {
    QByteArray path;
    QByteArray type;
};

// Mount points that are not valid UTF-8. Qt reads a mount point as UTF-8 text and then cannot
// stat the path it made of it, so it leaves such a volume out; they are read here by bytes.
std::vector<MountPoint> mountPointsNotUtf8() {
    std::vector<MountPoint> found;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) return found;
    for (const QByteArray& line : table.readAll().split('\n')) {
        // id parent device root mount-point options [optional fields] - type source options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 5 || separator + 1 >= fields.size()) continue;
        const QByteArray path = unescaped(fields[4]);
        if (QString::fromUtf8(path).toUtf8() == path) continue;  // valid UTF-8: Qt has it
        found.push_back(MountPoint{path, fields[separator + 1]});
    }
    return found;
}

}  // namespace

std::vector<Volume> RealFileSystem::mountedVolumes() {
    std::vector<Volume> volumes;
    bool haveRoot = false;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady()) continue;
        if (isPseudoFileSystem(storage.fileSystemType())) continue;
        // Qt reads mount points as UTF-8 text; the others are read by bytes below.
        const FileName root = FileName::fromText(storage.rootPath());
        if (isSystemMemoryFileSystem(storage.fileSystemType(), root)) continue;
        if (std::any_of(volumes.begin(), volumes.end(),
                        [&root](const Volume& known) { return known.root == root; })) {
            continue;  // a mount point mounted over keeps one line
        }
        haveRoot = haveRoot || storage.isRoot();
        volumes.push_back(Volume{root, storage.name()});
    }
    for (const MountPoint& mount : mountPointsNotUtf8()) {
        const FileName root = FileName::fromBytes(mount.path);
        struct statvfs info {};
        // Like Qt: only a ready volume with a size, the last one mounted at a place.
        if (isPseudoFileSystem(mount.type) || isSystemMemoryFileSystem(mount.type, root) ||
            statvfs(mount.path.constData(), &info) != 0 || info.f_blocks == 0 ||
            std::any_of(volumes.begin(), volumes.end(),
                        [&root](const Volume& known) { return known.root == root; })) {
            continue;
        }
        volumes.push_back(Volume{root, {}});
    }
    if (!haveRoot) {
        // Qt leaves out some roots (an overlay in a container); the root is always browsable.
        const QStorageInfo root = QStorageInfo::root();
        volumes.push_back(Volume{FileName::fromBytes("/"), root.name()});
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume& a, const Volume& b) { return a.root < b.root; });
    return volumes;
}

}  // namespace zubrik
