// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "sorting/target_plan.h"

namespace zubrik {

// What an overwrite would find under a picture's name in a slot, for the cue: whether the file
// there is the picture itself, and whether the trash could keep it. Looked at on a worker (a
// slow volume takes several stats), never on the GUI thread; the transfer looks again itself.
class ReplaceCheck : public QObject {
    Q_OBJECT
public:
    explicit ReplaceCheck(FileSystem& files, QObject* parent = nullptr);
    ~ReplaceCheck() override;

    // What is known of the pair while the target's folder is at `generation` (its names as
    // read last); anything else is looked at on the worker and changed() follows.
    ReplaceFinding look(const FileName& source, const FileName& target, int generation);
    // The same for a pair not on screen yet: looked at only when no look asked for the screen
    // waits. Pairs asked ahead and still waiting are dropped by the next dropLooksAhead().
    void lookAhead(const FileName& source, const FileName& target, int generation);
    void dropLooksAhead();
    bool idle() const;

signals:
    void changed();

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
    // Runs one waiting look on the worker: one asked for the screen first.
    void lookAtNext();
    // Called by name from the worker: its answers wait in done_, under the lock.
    Q_INVOKABLE void takeAnswers();

    FileSystem& files_;
    QHash<QByteArray, Folder> folders_;  // by the target folder's cleaned path
    QHash<Pair, int> asked_;             // the generation each pair on its way was asked for
    mutable std::mutex mutex_;           // guards todo_, ahead_ and done_
    std::deque<Job> todo_;
    std::deque<Job> ahead_;
    std::vector<Job> done_;
    QThreadPool pool_;
};

}  // namespace zubrik
