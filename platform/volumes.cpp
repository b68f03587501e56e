// The mounted volumes a user may browse: real file systems, not the kernel's pseudo ones.
#include <QDir>
#include <QStorageInfo>

#include <algorithm>
#include <set>
#include <string_view>

#include "platform/real_platform.h"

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
bool isSystemMemoryFileSystem(const QByteArray& type, const QString& root) {
    if (type != "tmpfs" && type != "ramfs") return false;
    for (const char* prefix : {"/run", "/dev", "/var/run", "/var/lock", "/sys", "/proc"}) {
        const QString folder = QString::fromLatin1(prefix);
        if (root == folder || root.startsWith(folder + '/')) return true;
    }
    return false;
}

}  // namespace

std::vector<Volume> RealPlatform::mountedVolumes() {
    std::vector<Volume> volumes;
    bool haveRoot = false;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady()) continue;
        if (isPseudoFileSystem(storage.fileSystemType())) continue;
        if (isSystemMemoryFileSystem(storage.fileSystemType(), storage.rootPath())) continue;
        const QString root = QDir::toNativeSeparators(storage.rootPath());
        if (std::any_of(volumes.begin(), volumes.end(),
                        [&root](const Volume& known) { return known.root == root; })) {
            continue;  // a mount point mounted over keeps one line
        }
        haveRoot = haveRoot || storage.isRoot();
        volumes.push_back(Volume{root, storage.name()});
    }
    if (!haveRoot) {
        // Qt leaves out some roots (an overlay in a container); the root is always browsable.
        const QStorageInfo root = QStorageInfo::root();
        volumes.push_back(Volume{QDir::toNativeSeparators(QDir::rootPath()), root.name()});
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume& a, const Volume& b) { return a.root < b.root; });
    return volumes;
}

}  // namespace zubrik
