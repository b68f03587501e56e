// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <functional>

namespace zubrik {

// What a journal notes: the one thing of ours about to appear in its folder that a kill would
// leave behind.
enum class Pending {
    Temporary,    // a copy's hidden temporary file
    Claim,        // an empty file holding a name for the rename that follows
    TrashRecord,  // a .trashinfo (in a trash's info folder) whose file may not arrive
};

// A hidden file of ours, `.zubrik-journal-XXXXXX`, naming one pending thing in its folder. It
// is written and synced before that thing is made, held locked (flock) while this process
// lives, and removed once the thing is placed or gone. A journal nobody holds was left by a
// process that died: the next run removes what it names, if that still looks like ours.
class Journal {
public:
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

private:
    int create(const QByteArray& folder);

    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
};

// Removes what journals of processes no longer running name in the folder, where it still
// looks like ours, and those journals. Nothing else is touched, whatever its name. Never
// fails; what cannot be removed stays. False when the folder could not be read at all.
bool removeLeftovers(const QByteArray& folder);

}  // namespace zubrik
