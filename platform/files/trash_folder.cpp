// SPDX-License-Identifier: MIT
#include "platform/files/trash_folder.h"

#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/posix_support.h"

namespace zubrik {

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

HeldFolder::~HeldFolder() {
    if (fd_ >= 0) close(fd_);
}

NewFolders::~NewFolders() {
    if (keep_) return;
    // Innermost first: a folder goes only once it is empty.
    std::for_each(made_.rbegin(), made_.rend(),
                  [](const QByteArray& made) { rmdir(made.constData()); });
}

int NewFolders::makeAll(const QByteArray& path) {
    struct stat info {};
    if (stat(path.constData(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    const QByteArray parent = posix::folderOf(path);
    if (parent != path) {
        if (const int error = makeAll(parent)) return error;
    }
    if (mkdir(path.constData(), 0700) == 0) {
        made(path);
        return 0;
    }
    return errno == EEXIST ? 0 : errno;
}

std::vector<FileName> NewFolders::keep() {
    keep_ = true;
    std::vector<FileName> names;
    names.reserve(made_.size());
    for (const QByteArray& made : made_) names.push_back(FileName::fromBytes(made));
    return names;
}

namespace {

QByteArray dataHome() {
    QByteArray set = qgetenv("XDG_DATA_HOME");
    if (!set.isEmpty() && set.startsWith('/')) return set;
    return qgetenv("HOME") + "/.local/share";
}

// The volume's top folder: the highest folder above the file on the same device.
QByteArray topFolderOf(const QByteArray& folder, dev_t device) {
    char resolved[PATH_MAX];
    if (realpath(folder.constData(), resolved) == nullptr) return {};
    QByteArray top(resolved);
    for (;;) {
        const QByteArray parent = posix::folderOf(top);
        struct stat info {};
        if (parent == top || stat(parent.constData(), &info) != 0 || info.st_dev != device) {
            return top;
        }
        top = parent;
    }
}

// The device of the path, or of its nearest folder that exists.
bool deviceOf(QByteArray path, dev_t& device) {
    struct stat info {};
    while (stat(path.constData(), &info) != 0) {
        const QByteArray parent = posix::folderOf(path);
        if (parent == path) return false;
        path = parent;
    }
    device = info.st_dev;
    return true;
}

// Whether a folder could be made in the one held open: errno value or 0.
int canMakeIn(int folder) {
    return faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The same for a path whose folders may be missing: its nearest folder that exists decides.
int canMakeAt(QByteArray path) {
    struct stat info {};
    while (stat(path.constData(), &info) != 0) {
        const QByteArray parent = posix::folderOf(path);
        if (parent == path) return ENOENT;
        path = parent;
    }
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    return faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Opens the trash folders one below the other from a folder already trusted. Making, each
// missing folder is made (mode 0700); only looking, a missing folder ends the walk below it,
// usable when it could be made.
class TrashWalk {
public:
    explicit TrashWalk(NewFolders* folders) : folders_(folders) {}

    int makeAll(const QByteArray& path) const { return folders_->makeAll(path); }

    // The deepest trash folder (or the folder above it) opened so far.
    const QByteArray& deepest() const { return deepest_; }
    void reached(const QByteArray& path) const { deepest_ = path; }

    // Opens `name` in parent (its path is `path`) as a plain folder of ours, never through a
    // link. errno value or 0; `opened` stays closed for a folder still to be made.
    int open(const HeldFolder& parent, const QByteArray& path, const QByteArray& name,
             HeldFolder& opened) const {
        if (!parent.isOpen()) return 0;  // only looking, and the parent is still to be made
        if (folders_ != nullptr) {
            if (mkdirat(parent.get(), name.constData(), 0700) == 0) {
                folders_->made(path);
            } else if (errno != EEXIST) {
                return errno;
            }
        }
        const int fd =
            openat(parent.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (folders_ == nullptr && error == ENOENT) return canMakeIn(parent.get());
            return error;  // ELOOP for a link
        }
        opened = HeldFolder(fd);
        struct stat info {};
        if (fstat(fd, &info) != 0) return errno;
        if (info.st_uid != getuid()) return EACCES;
        deepest_ = path;
        return 0;
    }

private:
    NewFolders* folders_;
    mutable QByteArray deepest_;
};

// The trash folder `name` in parent, with its files/ and info/. errno value or 0; `trash` is
// set only on success.
int openAt(const TrashWalk& walk, const HeldFolder& parent, const QByteArray& parentPath,
           const QByteArray& name, const QByteArray& topFolder, OpenTrash& trash) {
    OpenTrash candidate;
    candidate.root = parentPath + '/' + name;
    candidate.topFolder = topFolder;
    HeldFolder root;
    if (const int error = walk.open(parent, candidate.root, name, root)) return error;
    if (const int error = walk.open(root, candidate.root + "/files", "files", candidate.files)) {
        return error;
    }
    if (const int error = walk.open(root, candidate.root + "/info", "info", candidate.info)) {
        return error;
    }
    trash = std::move(candidate);
    return 0;
}

int findTrash(const QByteArray& file, dev_t device, const TrashWalk& walk, bool making,
              OpenTrash& trash) {
    // A file on the home volume goes to the home trash or nowhere: a trash at the top of that
    // volume is not where anyone would look for it.
    const QByteArray data = dataHome();
    dev_t homeDevice = 0;
    if (deviceOf(data + "/Trash", homeDevice) && homeDevice == device) {
        // The data folder is the user's own, reached the way the user set it up, links and all.
        if (making) {
            if (const int error = walk.makeAll(data)) return error;
        }
        const HeldFolder home(open(data.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!home.isOpen()) return !making && errno == ENOENT ? canMakeAt(data) : errno;
        walk.reached(data);
        return openAt(walk, home, data, "Trash", {}, trash);
    }
    const QByteArray top = topFolderOf(posix::folderOf(file), device);
    if (top.isEmpty()) return errno != 0 ? errno : ENOENT;
    const HeldFolder topFolder(open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder.isOpen()) return errno;
    walk.reached(top);
    const QByteArray prefix = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(getuid());
    // An administrator's shared .Trash counts only with the sticky bit and not as a link; one
    // that fails (or whose folder for us fails) leaves .Trash-$uid.
    const HeldFolder shared(
        openat(topFolder.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (shared.isOpen() && fstat(shared.get(), &info) == 0 && (info.st_mode & S_ISVTX) != 0 &&
        openAt(walk, shared, prefix + "/.Trash", uid, top, trash) == 0) {
        return 0;
    }
    return openAt(walk, topFolder, prefix, ".Trash-" + uid, top, trash);
}

}  // namespace

int openTrash(const QByteArray& file, dev_t device, NewFolders& folders, OpenTrash& trash) {
    return findTrash(file, device, TrashWalk(&folders), true, trash);
}

bool trashUsable(const QByteArray& file, dev_t device, QByteArray& nearest) {
    OpenTrash trash;
    const TrashWalk walk(nullptr);
    const bool usable = findTrash(file, device, walk, false, trash) == 0;
    nearest = walk.deepest();
    return usable;
}

}  // namespace zubrik
