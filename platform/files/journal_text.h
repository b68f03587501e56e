// SPDX-License-Identifier: MIT
#pragma once

// What a journal says, in the words the journal writes and the next run's clean-up reads:
//
//   zubrik journal 2
//   self <device> <inode>                 the journal itself: a copy of it is not it
//   mount <boot id> <mount id>            where a volume's numbers hold only while mounted
//   <kind> <name, percent-encoded>        what is about to be made, before it is made
//   made <device> <inode> <size> <mtime seconds> <mtime nanoseconds>
//                                         what was made, right after it was
//   then, for a group that arrives whole, each further file as a <kind> and a made line

#include <QByteArray>

#include <sys/stat.h>
#include <cstdint>
#include <optional>
#include <vector>

namespace zubrik {

// What a journal notes: the one thing of ours about to appear in its folder that a kill would
// leave behind.
enum class Pending {
    Temporary,    // a copy's hidden temporary file
    Claim,        // an empty file holding a name for the rename that follows
    TrashRecord,  // a .trashinfo (in a trash's info folder) whose file may not arrive
    // A copy placed under its name as one of a group that must arrive whole: taken back while
    // the group is not, its identity noted before it takes the name.
    GroupCopy,
    // The same for a second name of a file that keeps its first one (a move within a volume
    // places its files so before any source goes): taken back only while the other name
    // still holds the file.
    GroupLink,
};

namespace journal_text {

constexpr char kJournalPrefix[] = ".zubrik-journal-";
constexpr qsizetype kRandomPart = 6;
// A journal is a few lines; anything longer is not one of ours.
constexpr qsizetype kLongestJournal = 16384;

// The identity of a file as a journal notes it.
struct Made {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
};

Made madeOf(const struct stat& info);

// The mount a folder is on, as this boot knows it: the numbers of FAT, exFAT and FUSE volumes
// (and network shares) name files only for as long as they stay mounted.
struct Mount {
    QByteArray boot;  // this boot's random id; empty where the system does not tell it
    std::uint64_t id = 0;
};

Mount mountOf(int folder);
// Whether a file's device and inode stay its own after the volume is mounted again: true for
// the disks' own file systems, false for FAT, exFAT, FUSE and network shares.
bool identityOutlivesMount(int folder);

// A further file of the same group, noted with its identity before it took its name.
struct GroupFile {
    Pending kind = Pending::GroupCopy;
    QByteArray name;
    Made made;
};

struct Entry {
    std::uint64_t selfDevice = 0;  // the journal as it was when it wrote itself
    std::uint64_t selfInode = 0;
    Mount mount;
    Pending kind = Pending::Temporary;
    QByteArray name;
    std::optional<Made> made;
    std::vector<GroupFile> alsoPlaced;  // only after a group's first file
};

// The journal's first lines: itself, where it is, and the thing it names.
QByteArray header(const struct stat& self, const Mount& mount, Pending kind,
                  const QByteArray& name);
QByteArray madeLine(const Made& made);
// The lines of a group's further file.
QByteArray groupFileLines(const GroupFile& file);
// The journal's text read back; nothing unless it is exactly what a journal writes.
std::optional<Entry> parse(const QByteArray& text);

// The six letters and digits of a journal's own name.
inline bool isJournalName(const QByteArray& name) {
    return name.startsWith(kJournalPrefix) &&
           name.size() == qsizetype(sizeof kJournalPrefix - 1) + kRandomPart;
}

// The temporary file a journal's copy writes to goes with the journal's own name.
inline QByteArray temporaryNameFor(const QByteArray& randomPart) {
    return ".zubrik-" + randomPart + ".tmp";
}

}  // namespace journal_text
}  // namespace zubrik
