// SPDX-License-Identifier: MIT
#include "platform/files/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/files/never_replace.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

constexpr char kJournalPrefix[] = ".zubrik-journal-";
constexpr size_t kRandomPart = 6;  // what mkostemp puts in place of XXXXXX
constexpr size_t kLongestJournal = 4096;
// A claim is made right after its journal, and dated 1980 right after that: a kill in
// between leaves it dated by the clock, a moment after its journal. (FAT keeps times to
// two seconds.)
constexpr time_t kClaimSlackBefore = 2;
constexpr time_t kClaimSlackAfter = 60;

const char* kindWord(Pending kind) {
    switch (kind) {
        case Pending::Temporary:
            return "temporary";
        case Pending::Claim:
            return "claim";
        case Pending::TrashRecord:
            return "trash-record";
    }
    return "";
}

bool isJournalName(const char* name) {
    return std::strncmp(name, kJournalPrefix, sizeof kJournalPrefix - 1) == 0 &&
           std::strlen(name) == sizeof kJournalPrefix - 1 + kRandomPart;
}

// A name in the folder itself, nothing above or below it.
bool isPlainName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

bool isOurTemporaryName(const QByteArray& name) {
    return name.startsWith(".zubrik-") && name.endsWith(".tmp") &&
           name.size() == qsizetype(sizeof ".zubrik-" - 1 + kRandomPart + sizeof ".tmp" - 1);
}

bool isEmptyFile(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_size == 0; }

// An empty file dated as a claim is, or made just after the journal that named it.
bool looksLikeClaim(const struct stat& info, const struct stat& journal) {
    if (!isEmptyFile(info)) return false;
    const time_t made = info.st_mtim.tv_sec;
    return made == posix::kClaimTime || (made >= journal.st_mtim.tv_sec - kClaimSlackBefore &&
                                         made <= journal.st_mtim.tv_sec + kClaimSlackAfter);
}

// What we write into a record, or the first part of it: a kill may come before the write.
bool beginsAsRecord(int dirFd, const QByteArray& name) {
    const QByteArray start = "[Trash Info]\n";
    const posix::FileDescriptor fd(
        openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen()) return false;
    QByteArray head(start.size(), '\0');
    const ssize_t got = read(fd.get(), head.data(), static_cast<size_t>(head.size()));
    return got >= 0 && head.left(got) == start.left(got);
}

// A record stays while its file is in the trash: it is what the trash shows of that file.
bool isOrphanRecord(int dirFd, const QByteArray& folder, const QByteArray& name) {
    constexpr char kRecordEnd[] = ".trashinfo";
    if (!name.endsWith(kRecordEnd) || !beginsAsRecord(dirFd, name)) return false;
    const QByteArray kept = posix::folderOf(folder) + "/files/" +
                            name.left(name.size() - qsizetype(sizeof kRecordEnd - 1));
    struct stat info {};
    if (lstat(kept.constData(), &info) != 0) return errno == ENOENT;
    // A claim whose copy never came holds nothing of the file.
    return isEmptyFile(info) && info.st_mtim.tv_sec == posix::kClaimTime;
}

// Removes what the dead journal names while it still looks like what was made.
void removeNamed(int dirFd, const QByteArray& folder, const QByteArray& content,
                 const struct stat& journal) {
    const qsizetype space = content.indexOf(' ');
    if (space < 0 || !content.endsWith('\n')) return;  // cut short while written: nothing made
    const QByteArray kind = content.left(space);
    const QByteArray name = content.mid(space + 1, content.size() - space - 2);
    if (!isPlainName(name)) return;
    struct stat info {};
    if (fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    bool ours = false;
    if (kind == kindWord(Pending::Temporary)) {
        ours = isOurTemporaryName(name) && S_ISREG(info.st_mode);
    } else if (kind == kindWord(Pending::Claim)) {
        ours = looksLikeClaim(info, journal);
    } else if (kind == kindWord(Pending::TrashRecord)) {
        ours = S_ISREG(info.st_mode) && isOrphanRecord(dirFd, folder, name);
    }
    if (ours) unlinkat(dirFd, name.constData(), 0);
}

// Reads a journal nobody holds and removes it with what it names; a held one stays.
void clearJournal(int dirFd, const QByteArray& folder, const char* journalName) {
    posix::FileDescriptor fd(
        openat(dirFd, journalName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat journal {};
    if (!fd.isOpen() || fstat(fd.get(), &journal) != 0 || !S_ISREG(journal.st_mode)) return;
    // A running process holds its journal's lock until the journal is gone. Where the file
    // system has no locks the journal cannot be told from a live one, and stays.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    QByteArray content(kLongestJournal, '\0');
    const ssize_t got = read(fd.get(), content.data(), kLongestJournal);
    content.truncate(got > 0 ? got : 0);
    removeNamed(dirFd, folder, content, journal);
    // Closed before the unlink, so that a FUSE volume does not keep it as .fuse_hidden.
    fd.close();
    struct stat named {};
    if (fstatat(dirFd, journalName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        posix::sameInode(named, journal)) {
        unlinkat(dirFd, journalName, 0);
    }
}

}  // namespace

Journal::Journal(const QByteArray& folder) {
    // A clean-up in another process may take a journal in the moment between its creation
    // and its lock; it is then no longer ours, and another name is tried.
    for (int attempt = 0; attempt < 8; ++attempt) {
        error_ = create(folder);
        if (error_ != EAGAIN) return;
    }
}

int Journal::create(const QByteArray& folder) {
    path_ = folder;
    if (!path_.endsWith('/')) path_ += '/';
    path_ += kJournalPrefix;
    path_ += "XXXXXX";
    fd_ = mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) return errno;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd_, &held) == 0 && lstat(path_.constData(), &named) == 0 &&
        posix::sameInode(held, named)) {
        return 0;
    }
    ::close(fd_);
    fd_ = -1;
    return EAGAIN;
}

Journal::~Journal() {
    if (error_ != 0) return;
    // Closed first, as a FUSE volume would otherwise keep it as .fuse_hidden. Whoever takes
    // it meanwhile finds its thing placed or gone, or still ours.
    ::close(fd_);
    unlink(path_.constData());
}

QByteArray Journal::randomPart() const { return path_.right(kRandomPart); }

int Journal::note(Pending kind, const QByteArray& name, const std::function<void()>& meanwhile) {
    const QByteArray line = QByteArray(kindWord(kind)) + ' ' + name + '\n';
    if (line.size() > qsizetype(kLongestJournal)) return ENAMETOOLONG;
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n =
            write(fd_, line.constData() + written, static_cast<size_t>(line.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        written += n;
    }
    if (!meanwhile) return fsync(fd_) == 0 ? 0 : errno;
    int synced = 0;
    std::thread sync([this, &synced] { synced = fsync(fd_) == 0 ? 0 : errno; });
    meanwhile();
    sync.join();
    return synced;
}

bool removeLeftovers(const QByteArray& folder) {
    DIR* dir = opendir(folder.constData());
    if (dir == nullptr) return false;
    std::vector<QByteArray> journals;
    while (const dirent* entry = readdir(dir)) {
        if (isJournalName(entry->d_name)) journals.emplace_back(entry->d_name);
    }
    for (const QByteArray& name : journals) clearJournal(dirfd(dir), folder, name.constData());
    closedir(dir);
    return true;
}

}  // namespace zubrik
