// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <deque>
#include <utility>

#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "sorting/target_plan.h"
#include "work/work_queue.h"

namespace zubrik {

// What an overwrite would find under a picture's name in a slot, for the cue: whether the file
// there is the picture itself, and whether the trash could keep it. Looked at on a worker (a
// slow volume takes several stats), never on the GUI thread; the transfer looks again itself.
class ReplaceCheck : public QObject {
    Q_OBJECT
public:
    explicit ReplaceCheck(FileSystem& files, QObject* parent = nullptr);

    // What is known of the pair while the target's folder is at `generation` (its names as
    // read last); anything else is looked at on the worker and changed() follows.
    ReplaceFinding look(const FileName& source, const FileName& target, int generation);
    // The same for a pair not on screen yet: looked at only when no look asked for the screen
    // waits. Pairs asked ahead and still waiting are dropped by the next dropLooksAhead().
    void lookAhead(const FileName& source, const FileName& target, int generation);
    void dropLooksAhead();
    // Nothing waits to be looked at or is being looked at, and no answer is on its way.
    bool idle() const;

signals:
    void changed();
    void becameIdle();

private:
    using Pair = std::pair<QByteArray, QByteArray>;
    // The answers about one slot folder's files, while its names are as read at generation.
    struct Folder {
        int generation = 0;
        QHash<Pair, ReplaceFinding> known;
    };
    struct Job {
        QByteArray folder;
        Pair pair;
        int generation = 0;
        ReplaceFinding finding;
    };
    enum class When { Now, Ahead };
    ReplaceFinding ask(const FileName& source, const FileName& target, int generation, When when);
    // Hands one waiting look to the worker, one asked for the screen first, unless one is
    // there already: one at a time, so that a look asked for the screen overtakes those ahead.
    void lookAtNext();
    void take(const Job& answer);

    FileSystem& files_;
    QHash<QByteArray, Folder> folders_;  // by the target folder's cleaned path
    QHash<Pair, int> asked_;             // the generation each pair on its way was asked for
    std::deque<Job> todo_;               // for the screen
    std::deque<Job> ahead_;
    bool looking_ = false;              // a look is with the worker
    WorkQueue work_{Waiting::InOrder};  // last: its job ends before the rest goes
};

}  // namespace zubrik
