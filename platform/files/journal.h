// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <sys/stat.h>
#include <functional>

#include "platform/files/journal_text.h"

namespace zubrik {

// A hidden file of ours, `.zubrik-journal-XXXXXX`, naming one pending thing in its folder. It
// is written and synced before that thing is made, told the thing's identity (device, inode,
// size, time) right after it is made, held locked (flock) while this process lives, and
// removed once the thing is placed or gone. A journal nobody holds was left by a process that
// died: the next run removes what it names only where it can prove that this is what it made.
class Journal {
public:
    // In the folder held by the descriptor, which the journal keeps a copy of: wherever the
    // folder is moved meanwhile, the journal goes with it and is removed from there.
    explicit Journal(int folder);
    // In the folder at that path, opened once now.
    explicit Journal(const QByteArray& folder);
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();  // removes the journal

    int error() const { return error_; }  // 0: created and locked, else an errno value
    // The six letters and digits of its own name, for a name of ours that goes with it.
    QByteArray randomPart() const;
    // Notes the thing by its name in the folder, then syncs; `meanwhile`, if set, runs on
    // this thread while the sync does. 0 or an errno value.
    int note(Pending kind, const QByteArray& name, const std::function<void()>& meanwhile = {});
    // The thing noted is made: its status, taken at once. Not synced: a kill keeps what was
    // written, and a power cut that loses it only leaves the thing where it was made. 0 or an
    // errno value.
    int made(const struct stat& thing);
    // Notes a thing of ours that is already there (a record about to be removed) with its
    // identity, then syncs. 0 or an errno value.
    int noteExisting(Pending kind, const QByteArray& name, const struct stat& thing);
    // For a group: notes one more file with its identity, after the first, then syncs.
    int noteAlso(Pending kind, const QByteArray& name, const struct stat& thing);

private:
    void open(int folder);
    int create();
    int append(const QByteArray& text);

    int folder_ = -1;
    QByteArray name_;
    struct stat self_ {};
    int fd_ = -1;
    int error_ = 0;
    qsizetype written_ = 0;  // what it says so far
};

// Removes what journals of processes no longer running name in the folder, where it is proven
// to be what they made, and those journals. Nothing else is touched, whatever its name, and no
// trash record anywhere. Never fails; what cannot be removed stays. False when the folder could
// not be read at all.
bool removeLeftovers(int folder);
bool removeLeftovers(const QByteArray& folder);
// The same in our own trash, opened and checked: its files folder first, then the records in
// its info folder that a journal there says it wrote and whose file never came.
void removeTrashLeftovers(int files, int info);

}  // namespace zubrik
