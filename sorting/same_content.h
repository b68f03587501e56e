// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>

#include <utility>

#include "platform/file_name.h"
#include "platform/files/file_system.h"
#include "work/work_queue.h"

namespace zubrik {

enum class Sameness { Unknown, Same, Different };

// Whether the two files hold the same bytes, looked at now: the sizes first, then the bytes of
// files of one size. Reads both files: never on the GUI thread.
Sameness compareContent(FileSystem& files, const FileName& from, const FileName& to);

// Whether the file already under a picture's name in a slot holds the picture's very bytes, for
// the cue: compared on a worker (the sizes first, then the bytes), never on the GUI thread.
class SameContentCheck : public QObject {
    Q_OBJECT
public:
    explicit SameContentCheck(FileSystem& files, QObject* parent = nullptr);

    // What is known now; an unknown pair is compared on the worker and changed() follows.
    Sameness compare(const FileName& source, const FileName& target);
    // Files changed somewhere: everything is compared again when next asked.
    void forget();
    // Nothing is being compared, and no answer is on its way.
    bool idle() const;

signals:
    void changed();
    void becameIdle();

private:
    using Pair = std::pair<QByteArray, QByteArray>;
    void take(int generation, const Pair& pair, Sameness sameness);

    FileSystem& files_;
    QHash<Pair, Sameness> known_;
    QSet<Pair> asked_;
    int generation_ = 0;                // answers of an older generation were made before a change
    WorkQueue work_{Waiting::InOrder};  // last: its jobs end before the rest goes
};

}  // namespace zubrik
