// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <utility>
#include <vector>

#include "platform/file_name.h"

namespace zubrik::test {

// A journal as the program writes it before it makes a thing in a folder, written out here
// word by word, so that a test can leave what a killed run leaves, and spoil what a planted or
// copied journal gets wrong.
struct JournalWords {
    QByteArray kind = "temporary";  // temporary, claim or trash-record
    QByteArray name;                // the thing named, in the journal's folder
    // The thing's identity, as noted right after it was made; off for a run killed before.
    bool made = true;
    // This boot's id, or another one: where a volume's numbers hold only while it is mounted,
    // a journal from another boot or mount proves nothing.
    QByteArray boot;
    // A group's further files after the first, each of a kind (group-copy, group-link) and
    // noted with the identity of the file that stands under its name now.
    std::vector<std::pair<QByteArray, QByteArray>> alsoPlaced{};
};

// Writes `.zubrik-journal-<random>` in the folder, naming what `words` say; the thing (if made)
// must already be there. Returns the journal's path.
FileName leaveJournal(const FileName& folder, const QByteArray& random, const JournalWords& words);

// The temporary a killed copy leaves, `.zubrik-<random>.tmp` holding `content`, with its journal
// `.zubrik-journal-<random>`. Returns the temporary's path.
FileName leaveKilledCopy(const FileName& folder, const QByteArray& random,
                         const QByteArray& content);

// What a run killed while it held a name leaves: an empty placeholder under the name and, when
// journalled, the dead journal `.zubrik-journal-Ab12Cd` naming it (without one it is the
// user's own empty file).
FileName leaveKilledRunsClaim(const FileName& folder, const QString& name, bool journalled = true);

// This boot's random id, as the system tells it.
QByteArray bootId();

}  // namespace zubrik::test
