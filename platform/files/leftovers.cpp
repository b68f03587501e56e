// SPDX-License-Identifier: MIT
// The next run's clean-up of what a killed run left: only what a journal of ours proves it
// made is removed. A journal proves itself by being this user's, unheld, the very file that
// wrote itself (a copy of it elsewhere is not), and, where a volume's numbers hold only while
// it stays mounted (FAT, exFAT, FUSE, network shares), written on this mount in this boot.
// The thing it names must still be the file it made: the same device and inode, this user's,
// one link, and what that kind of thing can be.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files/journal.h"
#include "platform/files/never_replace.h"
#include "platform/posix_support.h"

namespace zubrik {

namespace {

// A thing made before its identity was written is made right after its journal was dated;
// times on FAT are kept to two seconds.
constexpr time_t kMadeSlack = 2;

// The folder being cleared and what its journals must match.
struct Place {
    int folder = -1;
    int trashFiles = -1;  // in our own trash's info folder: its files folder; else -1
    uid_t user = 0;
    bool sameMountOnly = false;
    journal_text::Mount mount;
};

// A name in the folder itself, nothing above or below it.
bool isPlainName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

bool belongsHere(const Place& place, Pending kind) {
    return (kind == Pending::TrashRecord) == (place.trashFiles >= 0);
}

// A record may go only while its file is not in the trash: the record is what the trash shows
// of that file. Anything but a clear absence keeps it.
bool recordsAbsentFile(const Place& place, const QByteArray& name) {
    constexpr char kRecordEnd[] = ".trashinfo";
    constexpr auto kEnd = qsizetype(sizeof kRecordEnd - 1);
    if (!name.endsWith(kRecordEnd) || name.size() <= kEnd) return false;
    struct stat kept {};
    const QByteArray file = name.left(name.size() - kEnd);
    return fstatat(place.trashFiles, file.constData(), &kept, AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == ENOENT;
}

bool sameTime(const struct stat& info, std::int64_t seconds, std::int64_t nanoseconds) {
    return info.st_mtim.tv_sec == seconds && info.st_mtim.tv_nsec == nanoseconds;
}

// Whether the file at the entry's name is what the journal made.
bool isWhatWasMade(const Place& place, const journal_text::Entry& entry,
                   const QByteArray& journalRandom, const struct stat& journal,
                   const struct stat& info) {
    if (!S_ISREG(info.st_mode) || info.st_uid != place.user) return false;
    // A second name goes only while the file has another; anything else of ours has one.
    if (entry.kind == Pending::GroupLink ? info.st_nlink < 2 : info.st_nlink != 1) return false;
    switch (entry.kind) {
        case Pending::Temporary:
            if (entry.name != journal_text::temporaryNameFor(journalRandom)) return false;
            break;
        case Pending::Claim:
            if (info.st_size != 0) return false;  // a claim holds nothing
            break;
        case Pending::TrashRecord:
            if (!recordsAbsentFile(place, entry.name)) return false;
            break;
        case Pending::GroupCopy:
        case Pending::GroupLink:
            // Known before it takes its name: without its identity it proves nothing. Its
            // size, not its time, which a volume may set again as the name is taken.
            return entry.made && static_cast<std::uint64_t>(info.st_dev) == entry.made->device &&
                   static_cast<std::uint64_t>(info.st_ino) == entry.made->inode &&
                   info.st_size == entry.made->size;
    }
    if (entry.made) {
        const journal_text::Made& made = *entry.made;
        if (static_cast<std::uint64_t>(info.st_dev) != made.device ||
            static_cast<std::uint64_t>(info.st_ino) != made.inode) {
            return false;
        }
        // A claim keeps its size and the time it was made, or the claim's own mark.
        return entry.kind != Pending::Claim ||
               (info.st_size == made.size &&
                (sameTime(info, made.modifiedSeconds, made.modifiedNanoseconds) ||
                 sameTime(info, posix::kClaimTime, 0)));
    }
    // Killed between making it and writing what it is: still as it was made, empty, and made
    // when the journal was dated for it.
    const time_t made = info.st_mtim.tv_sec;
    const time_t dated = journal.st_mtim.tv_sec;
    return info.st_size == 0 && made >= dated - kMadeSlack && made <= dated + kMadeSlack;
}

bool isOurs(const Place& place, const journal_text::Entry& entry, const struct stat& journal) {
    if (entry.selfDevice != static_cast<std::uint64_t>(journal.st_dev) ||
        entry.selfInode != static_cast<std::uint64_t>(journal.st_ino)) {
        return false;
    }
    if (!place.sameMountOnly) return true;
    return !place.mount.boot.isEmpty() && place.mount.id != 0 &&
           entry.mount.boot == place.mount.boot && entry.mount.id == place.mount.id;
}

// Removes the journal itself once it is closed, as long as its name still names it.
void removeJournal(const Place& place, const char* name, posix::FileDescriptor& fd,
                   const struct stat& journal) {
    // Closed before the unlink, so that a FUSE volume does not keep it as .fuse_hidden.
    fd.close();
    struct stat named {};
    if (fstatat(place.folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        posix::sameInode(named, journal)) {
        unlinkat(place.folder, name, 0);
    }
}

// Reads a journal nobody holds and removes it with what it proves it made; a held one stays,
// and so does one that is not ours.
void clearJournal(const Place& place, const QByteArray& name) {
    posix::FileDescriptor fd(openat(place.folder, name.constData(),
                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat journal {};
    if (!fd.isOpen() || fstat(fd.get(), &journal) != 0 || !S_ISREG(journal.st_mode) ||
        journal.st_uid != place.user || journal.st_nlink != 1) {
        return;
    }
    // A running process holds its journal's lock until the journal is gone. Where the file
    // system has no locks the journal cannot be told from a live one, and stays.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    QByteArray text(journal_text::kLongestJournal + 1, '\0');
    const ssize_t got = read(fd.get(), text.data(), static_cast<size_t>(text.size()));
    if (got < 0) return;
    text.truncate(got);
    // Killed as it was made, before a word was written: it names nothing.
    if (text.isEmpty()) {
        if (journal.st_size == 0) removeJournal(place, name.constData(), fd, journal);
        return;
    }
    const std::optional<journal_text::Entry> entry = journal_text::parse(text);
    if (!entry || !isOurs(place, *entry, journal) || !belongsHere(place, entry->kind)) return;
    // A group not yet standing is taken back whole: each of its files that is still the one
    // placed.
    std::vector<journal_text::Entry> things{*entry};
    for (const journal_text::GroupFile& file : entry->alsoPlaced) {
        journal_text::Entry also = *entry;
        also.kind = file.kind;
        also.name = file.name;
        also.made = file.made;
        things.push_back(also);
    }
    for (const journal_text::Entry& thing : things) {
        if (!isPlainName(thing.name)) continue;
        struct stat info {};
        if (fstatat(place.folder, thing.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            isWhatWasMade(place, thing, name.right(journal_text::kRandomPart), journal, info)) {
            unlinkat(place.folder, thing.name.constData(), 0);
        }
    }
    removeJournal(place, name.constData(), fd, journal);
}

bool clearFolder(Place place) {
    // Read through a descriptor of its own, so that the folder's offset is not shared.
    const int copy = openat(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return false;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        close(copy);
        return false;
    }
    std::vector<QByteArray> journals;
    while (const dirent* entry = readdir(dir)) {
        if (journal_text::isJournalName(entry->d_name)) journals.emplace_back(entry->d_name);
    }
    closedir(dir);
    place.user = geteuid();
    place.sameMountOnly = !journal_text::identityOutlivesMount(place.folder);
    place.mount = journal_text::mountOf(place.folder);
    for (const QByteArray& name : journals) clearJournal(place, name);
    return true;
}

}  // namespace

bool removeLeftovers(int folder) {
    Place place;
    place.folder = folder;
    return clearFolder(place);
}

bool removeLeftovers(const QByteArray& folder) {
    const posix::FileDescriptor held(open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return held.isOpen() && removeLeftovers(held.get());
}

void removeTrashLeftovers(int files, int info) {
    removeLeftovers(files);
    Place place;
    place.folder = info;
    place.trashFiles = files;
    clearFolder(place);
}

}  // namespace zubrik
