// The desktop's trash, laid out as the freedesktop.org Trash specification has it, so that a
// file manager can restore what is kept there too: $XDG_DATA_HOME/Trash for files on the home
// volume, $topdir/.Trash/$uid or $topdir/.Trash-$uid on any other volume.
#include <QDateTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/files/journal.h"
#include "platform/files/never_replace.h"
#include "platform/files/real_file_system.h"
#include "platform/files/safe_copy.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

struct TrashFolder {
    QByteArray root;       // holds files/ and info/
    QByteArray topFolder;  // the volume's top folder; empty for the home trash
};

QByteArray dataHome() {
    QByteArray set = qgetenv("XDG_DATA_HOME");
    if (!set.isEmpty() && set.startsWith('/')) return set;
    return qgetenv("HOME") + "/.local/share";
}

// The folders a trash needs, removed again (when still empty) unless a file was kept there:
// a volume that could not take the file is left as it was found.
class NewFolders {
public:
    NewFolders() = default;
    NewFolders(const NewFolders&) = delete;
    NewFolders& operator=(const NewFolders&) = delete;
    ~NewFolders() {
        if (keep_) return;
        // Innermost first: a folder goes only once it is empty.
        std::for_each(made_.rbegin(), made_.rend(),
                      [](const QByteArray& made) { rmdir(made.constData()); });
    }

    // Makes the folder unless it is there; errno value or 0.
    int make(const QByteArray& path) {
        if (mkdir(path.constData(), 0700) == 0) {
            made_.push_back(path);
            return 0;
        }
        return errno == EEXIST ? 0 : errno;
    }
    // Makes each missing folder of the path; errno value or 0.
    int makeAll(const QByteArray& path) {
        struct stat info {};
        if (stat(path.constData(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
        const QByteArray parent = posix::folderOf(path);
        if (parent != path) {
            if (const int error = makeAll(parent)) return error;
        }
        return make(path);
    }
    // The folders stay; the names of those made are handed on.
    std::vector<FileName> keep() {
        keep_ = true;
        std::vector<FileName> names;
        for (const QByteArray& made : made_) names.push_back(FileName::fromBytes(made));
        return names;
    }

private:
    std::vector<QByteArray> made_;
    bool keep_ = false;
};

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

bool isPrivateFolder(const QByteArray& path) {
    struct stat info {};
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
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

std::optional<TrashFolder> trashFor(const QByteArray& file, dev_t device, NewFolders& folders,
                                    int& error) {
    // A file on the home volume goes to the home trash or nowhere: a trash at the top of that
    // volume is not where anyone would look for it.
    const QByteArray home = dataHome() + "/Trash";
    dev_t homeDevice = 0;
    if (deviceOf(home, homeDevice) && homeDevice == device) {
        error = folders.makeAll(home);
        if (error != 0) return std::nullopt;
        return TrashFolder{home, {}};
    }
    struct stat info {};
    const QByteArray top = topFolderOf(posix::folderOf(file), device);
    if (top.isEmpty()) {
        error = errno;
        return std::nullopt;
    }
    const QByteArray uid = QByteArray::number(getuid());
    const QByteArray prefix = top == "/" ? QByteArray() : top;
    // An administrator's shared .Trash counts only with the sticky bit and not as a link.
    const QByteArray shared = prefix + "/.Trash";
    if (lstat(shared.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        (info.st_mode & S_ISVTX)) {
        const QByteArray own = shared + '/' + uid;
        if (folders.make(own) == 0 && isPrivateFolder(own)) {
            return TrashFolder{own, top};
        }
    }
    const QByteArray own = prefix + "/.Trash-" + uid;
    error = folders.make(own);
    if (error != 0) return std::nullopt;
    if (!isPrivateFolder(own)) {
        error = EACCES;
        return std::nullopt;
    }
    return TrashFolder{own, top};
}

// The n-th name tried for a file in the trash: "a.jpg", "a.2.jpg", "a.3.jpg" ..., its stem
// shortened where needed so that its record's name (".trashinfo" added) still fits.
QByteArray candidateName(const QByteArray& name, int n) {
    const qsizetype dot = name.lastIndexOf('.');
    QByteArray stem = dot > 0 ? name.left(dot) : name;
    const QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
    const QByteArray number = n == 1 ? QByteArray() : '.' + QByteArray::number(n);
    const qsizetype room =
        NAME_MAX - qsizetype(sizeof(".trashinfo") - 1) - number.size() - extension.size();
    if (stem.size() > room) {
        qsizetype cut = std::max<qsizetype>(room, 1);
        // Never inside a UTF-8 character.
        while (cut > 1 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.truncate(cut);
    }
    return stem + number + extension;
}

QByteArray trashInfo(const QByteArray& file, const TrashFolder& trash) {
    char resolved[PATH_MAX];
    QByteArray absolute = file;
    if (realpath(posix::folderOf(file).constData(), resolved) != nullptr) {
        const qsizetype slash = file.lastIndexOf('/');
        absolute = QByteArray(resolved) + '/' + (slash < 0 ? file : file.mid(slash + 1));
        if (absolute.startsWith("//")) absolute.remove(0, 1);
    }
    // On another volume the path is written from its top folder, so it still holds when the
    // volume is mounted elsewhere.
    QByteArray recorded = absolute;
    if (!trash.topFolder.isEmpty() && trash.topFolder != "/" &&
        absolute.startsWith(trash.topFolder + '/')) {
        recorded = absolute.mid(trash.topFolder.size() + 1);
    }
    const QByteArray when =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    return "[Trash Info]\nPath=" + recorded.toPercentEncoding("/") + "\nDeletionDate=" + when +
           "\n";
}

// Writes the record, created exclusively: false with EEXIST when the name is taken.
int writeInfo(const QByteArray& path, const QByteArray& content) {
    posix::FileDescriptor fd(open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.isOpen()) return errno;
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = write(fd.get(), content.constData() + written,
                                static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            unlink(path.constData());
            return error;
        }
        written += n;
    }
    if (fsync(fd.get()) != 0 || fd.close() != 0) {
        const int error = errno;
        unlink(path.constData());
        return error;
    }
    return 0;
}

bool linksUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK ||
           error == EXDEV;
}

// Links the file into the trash, or copies it there on a volume without hard links.
ErrorNumber placeInTrash(const FileName& path, const QByteArray& file, const QByteArray& kept) {
    if (link(file.constData(), kept.constData()) == 0) return ErrorNumber::Success;
    if (!linksUnsupported(errno)) return posix::errorFromErrno(errno);
    return safeCopy(path, FileName::fromBytes(kept), ReplaceMode::NeverReplace,
                    Durability::Durable);
}

// A journal in the record's folder naming it, for a record a kill may leave without its file.
// errno value or 0.
int noteRecord(Journal& journal, const QByteArray& infoPath) {
    if (journal.error() != 0) return journal.error();
    return journal.note(Pending::TrashRecord, infoPath.mid(infoPath.lastIndexOf('/') + 1));
}

// Removes a record whose file has left the trash: left behind, it would show there as a file
// that is not there. One already gone is fine. errno value or 0.
int removeRecord(const FileName& infoPath) {
    if (unlink(posix::nativePath(infoPath).constData()) == 0 || errno == ENOENT) return 0;
    return errno;
}

}  // namespace

TrashResult RealFileSystem::keepInTrash(const FileName& path) {
    TrashResult result;
    const auto failed = [&result](ErrorNumber error) {
        result.error = error;
        return result;
    };
    const QByteArray file = posix::nativePath(path);
    struct stat entry {};
    if (file.isEmpty() || lstat(file.constData(), &entry) != 0) {
        return failed(posix::errorFromErrno(file.isEmpty() ? ENOENT : errno));
    }
    // A FIFO or a device holds nothing to keep, and would hang a copy.
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
        return failed(ErrorNumber::PathFileAccess);
    }

    int error = 0;
    NewFolders folders;
    const std::optional<TrashFolder> trash = trashFor(file, entry.st_dev, folders, error);
    if (!trash) return failed(posix::errorFromErrno(error));
    const QByteArray files = trash->root + "/files";
    const QByteArray info = trash->root + "/info";
    for (const QByteArray& folder : {files, info}) {
        if (const int made = folders.make(folder)) return failed(posix::errorFromErrno(made));
    }
    // What a kill left here: the files first, so that a record whose file never came is seen.
    removeLeftoversOnce(files);
    removeLeftoversOnce(info);

    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray name = slash < 0 ? file : file.mid(slash + 1);
    const QByteArray record = trashInfo(file, *trash);
    for (int n = 1; n < 10000; ++n) {
        const QByteArray kept = files + '/' + candidateName(name, n);
        const QByteArray infoPath = info + '/' + candidateName(name, n) + ".trashinfo";
        Journal journal(info);
        if (const int noted = noteRecord(journal, infoPath)) {
            return failed(posix::errorFromErrno(noted));
        }
        // The record is made first and exclusively: it reserves the name in the trash.
        const int infoError = writeInfo(infoPath, record);
        if (infoError == EEXIST) continue;
        if (infoError != 0) return failed(posix::errorFromErrno(infoError));
        struct stat taken {};
        if (lstat(kept.constData(), &taken) == 0) {
            unlink(infoPath.constData());
            continue;
        }
        const ErrorNumber placed = placeInTrash(path, file, kept);
        if (placed != ErrorNumber::Success) {
            unlink(infoPath.constData());
            if (placed == ErrorNumber::FileAlreadyExists) continue;
            return failed(placed);
        }
        struct stat keptInfo {};
        if (lstat(kept.constData(), &keptInfo) != 0 || posix::syncFolder(files) != 0) {
            const ErrorNumber lost = posix::errorFromErrno(errno);
            unlink(kept.constData());
            unlink(infoPath.constData());
            return failed(lost);
        }
        result.trashed = TrashedFile{FileName::fromBytes(kept), FileName::fromBytes(infoPath),
                                     posix::identityOf(keptInfo), folders.keep()};
        return result;
    }
    return failed(ErrorNumber::FileAlreadyExists);
}

ErrorNumber RealFileSystem::restoreFromTrash(const TrashedFile& trashed, const FileName& path,
                                             ReplaceMode mode) {
    const QByteArray kept = posix::nativePath(trashed.path);
    const QByteArray to = posix::nativePath(path);
    struct stat info {};
    if (kept.isEmpty() || lstat(kept.constData(), &info) != 0) return ErrorNumber::FileNotFound;
    if (!(posix::identityOf(info) == trashed.kept)) return ErrorNumber::FileChanged;
    // Without it a kill after the rename leaves the record as a phantom.
    const QByteArray infoPath = posix::nativePath(trashed.infoPath);
    Journal journal(posix::folderOf(infoPath));
    noteRecord(journal, infoPath);
    const int error = posix::renameAs(kept.constData(), to.constData(), mode);
    if (error != 0) return posix::errorFromErrno(error);
    const int record = removeRecord(trashed.infoPath);
    const int synced = posix::syncFolder(posix::folderOf(to));
    return posix::errorFromErrno(record != 0 ? record : synced);
}

ErrorNumber RealFileSystem::forgetTrashed(const TrashedFile& trashed) {
    ErrorNumber removed = ErrorNumber::Success;
    int record = 0;
    {
        // Without it a kill between the two removals leaves the record as a phantom; it goes
        // before the folders, which go only when empty.
        const QByteArray infoPath = posix::nativePath(trashed.infoPath);
        Journal journal(posix::folderOf(infoPath));
        noteRecord(journal, infoPath);
        removed = deleteIfUnchanged(trashed.path, trashed.kept);
        // A file still there keeps its record: the record describes what the trash holds.
        if (removed != ErrorNumber::Success && exists(trashed.path)) return removed;
        record = removeRecord(trashed.infoPath);
    }
    // Only folders still empty go: another file may have been kept there since.
    std::for_each(trashed.newFolders.rbegin(), trashed.newFolders.rend(),
                  [](const FileName& made) { rmdir(made.data()); });
    return removed != ErrorNumber::Success ? removed : posix::errorFromErrno(record);
}

}  // namespace zubrik
